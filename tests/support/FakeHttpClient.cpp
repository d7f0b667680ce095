/*
 * Stands in for the network: a posted request waits in a list until the test answers it by index.
 * The answer methods build a success, an HTTP error or an I/O failure and pass it to respond,
 * which takes the request out and runs its call-back before returning. Indexes are positions in
 * that list, so they shift when an earlier request is answered or cancelled.
 */
#include "tests/support/FakeHttpClient.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace platform {

// The hooks hold a pointer to this client, so a scope that outlives it must not keep them.
FakeHttpClient::~FakeHttpClient() {
  for (auto& request : pending_) {
    if (request.scope) request.scope->removeHook(request.hook);
  }
}

void FakeHttpClient::post(const std::string& url, std::function<void(const HttpResponse&)> done,
                          Scope* scope) {
  postLimited(url, {}, std::move(done), scope);
}

void FakeHttpClient::postLimited(const std::string& url, const HttpLimits& limits,
                                 std::function<void(const HttpResponse&)> done, Scope* scope) {
  // Recorded even when the scope is already cancelled; such a request never waits and its
  // call-back never runs.
  urls_.push_back(url);
  if (scope && scope->cancelled()) return;
  Pending request;
  request.id = nextId_++;
  request.url = url;
  request.limits = limits;
  request.done = std::move(done);
  request.scope = scope;
  if (scope) {
    // Finds the request by id because its position changes as others leave the list.
    request.hook = scope->addHook([this, id = request.id] {
      std::erase_if(pending_, [id](const Pending& p) { return p.id == id; });
    });
  }
  pending_.push_back(std::move(request));
}

const std::string& FakeHttpClient::pendingUrl(std::size_t index) const {
  static const std::string kNone;
  if (index >= pending_.size()) {
    ADD_FAILURE() << "no request waiting at index " << index;
    return kNone;
  }
  return pending_[index].url;
}

HttpLimits FakeHttpClient::pendingLimits(std::size_t index) const {
  if (index >= pending_.size()) {
    ADD_FAILURE() << "no request waiting at index " << index;
    return {};
  }
  return pending_[index].limits;
}

void FakeHttpClient::answer(const std::string& body, std::size_t index) {
  HttpResponse response;
  response.ok = true;
  response.status = 200;
  response.body = body;
  respond(response, index);
}

void FakeHttpClient::answerHttpError(int status, std::size_t index) {
  HttpResponse response;
  response.status = status;
  response.error = "HTTP status " + std::to_string(status);
  respond(response, index);
}

void FakeHttpClient::answerIoFailure(const std::string& error, std::size_t index) {
  HttpResponse response;
  response.error = error;
  respond(response, index);
}

void FakeHttpClient::respond(const HttpResponse& response, std::size_t index) {
  if (index >= pending_.size()) {
    ADD_FAILURE() << "no request waiting at index " << index << " (" << pending_.size()
                  << " waiting)";
    return;
  }
  // Out of the list before the call-back, which may post again.
  Pending request = std::move(pending_[index]);
  pending_.erase(pending_.begin() + static_cast<std::ptrdiff_t>(index));
  if (request.scope) request.scope->removeHook(request.hook);
  if (!request.done) return;
  // A limit of 0 means no limit. With a limit of 10, a body of 10 bytes passes and one of 11 turns
  // into an error that keeps the status but carries no body.
  if (response.ok && request.limits.maxBodyBytes &&
      response.body.size() > request.limits.maxBodyBytes) {
    HttpResponse tooLarge;
    tooLarge.status = response.status;
    tooLarge.error =
        "reply body larger than " + std::to_string(request.limits.maxBodyBytes) + " bytes";
    request.done(tooLarge);
    return;
  }
  request.done(response);
}

}  // namespace platform

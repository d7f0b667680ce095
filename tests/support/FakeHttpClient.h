#pragma once
// An HttpClient for tests: it records what was posted and lets the test decide
// when and how each request is answered. Like the real client, a request whose
// scope is cancelled is dropped and its call-back never runs, and a body over
// the request's own limit is a failure.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/net/HttpClient.h"

namespace platform {

class FakeHttpClient final : public HttpClient {
 public:
  FakeHttpClient() = default;
  /// Forgets its hooks in scopes that are still open.
  ~FakeHttpClient() override;
  FakeHttpClient(const FakeHttpClient&) = delete;
  FakeHttpClient& operator=(const FakeHttpClient&) = delete;

  void post(const std::string& url, std::function<void(const HttpResponse&)> done,
            Scope* scope) override;
  void postLimited(const std::string& url, const HttpLimits& limits,
                   std::function<void(const HttpResponse&)> done, Scope* scope) override;

  /// Every address posted, oldest first, answered or not.
  const std::vector<std::string>& urls() const { return urls_; }
  /// Requests waiting for an answer (their scope still open).
  std::size_t pendingCount() const { return pending_.size(); }
  /// Address of a waiting request; 0 is the oldest.
  const std::string& pendingUrl(std::size_t index = 0) const;
  /// Limits a waiting request was sent with (all 0 for a plain post).
  HttpLimits pendingLimits(std::size_t index = 0) const;

  /// Answers a waiting request (0: the oldest); its call-back runs before this returns.
  /// Answering a request that is not waiting fails the current test.
  void answer(const std::string& body, std::size_t index = 0);
  void answerHttpError(int status, std::size_t index = 0);
  void answerIoFailure(const std::string& error = "connection refused", std::size_t index = 0);
  void respond(const HttpResponse& response, std::size_t index = 0);

 private:
  struct Pending {
    std::uint64_t id = 0;
    std::string url;
    HttpLimits limits;
    std::function<void(const HttpResponse&)> done;
    Scope* scope = nullptr;
    Scope::HookId hook = 0;
  };

  std::vector<std::string> urls_;
  std::vector<Pending> pending_;
  std::uint64_t nextId_ = 1;
};

}  // namespace platform

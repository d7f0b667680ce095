#pragma once
// HttpClient over libcurl. One worker thread drives every transfer, so the main
// loop never waits on the network; replies come back through the main queue.

#include <memory>
#include <string>

#include "platform/core/EventQueue.h"
#include "platform/net/HttpClient.h"

namespace platform {

class CurlHttpClient final : public HttpClient {
 public:
  /// Replies are posted to `mainQueue`, which must outlive this client.
  explicit CurlHttpClient(EventQueue& mainQueue, HttpOptions options = {});
  /// Aborts the transfers in flight and waits for the worker; none of their
  /// call-backs runs afterwards, even if a reply was already queued.
  ~CurlHttpClient() override;
  CurlHttpClient(const CurlHttpClient&) = delete;
  CurlHttpClient& operator=(const CurlHttpClient&) = delete;

  /// Main thread only. The worker starts with the first request.
  void post(const std::string& url, std::function<void(const HttpResponse&)> done,
            Scope* scope) override;
  /// Main thread only; the limits given replace the client's options for this request.
  void postLimited(const std::string& url, const HttpLimits& limits,
                   std::function<void(const HttpResponse&)> done, Scope* scope) override;

 private:
  struct Core;
  std::shared_ptr<Core> core_;
};

}  // namespace platform

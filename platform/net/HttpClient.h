#pragma once
// The HTTP client the ranking uses: a POST of an address with an empty body,
// answered asynchronously on the main thread.

#include <cstddef>
#include <functional>
#include <string>
#include <utility>

#include "platform/core/Scope.h"

namespace platform {

struct HttpResponse {
  bool ok = false;    ///< false: an input/output failure (no connection, time-out, HTTP error)
  int status = 0;     ///< HTTP status when one arrived
  std::string body;   ///< the whole body when ok
  std::string error;  ///< what went wrong, for diagnostics
};

/// Limits of one request that replace the client's own; 0 keeps the client's.
struct HttpLimits {
  long totalTimeoutMs = 0;
  std::size_t maxBodyBytes = 0;  ///< a larger body is a failure
};

class HttpClient {
 public:
  virtual ~HttpClient() = default;
  /// Sends the request and returns at once; call it on the main thread. `done` runs
  /// later on the main thread, exactly once, unless the scope is cancelled first: then
  /// it never runs and the transfer is abandoned. A null scope never cancels.
  virtual void post(const std::string& url, std::function<void(const HttpResponse&)> done,
                    Scope* scope) = 0;
  /// The same under this request's own limits. A client with no limits of its own
  /// (a stand-in that never reaches the network) may send it as `post` does.
  virtual void postLimited(const std::string& url, const HttpLimits& limits,
                           std::function<void(const HttpResponse&)> done, Scope* scope) {
    (void)limits;
    post(url, std::move(done), scope);
  }
};

struct HttpOptions {
  long connectTimeoutMs = 5000;
  long totalTimeoutMs = 15000;
  std::size_t maxBodyBytes = 1 << 20;  ///< a larger body is a failure
  std::string userAgent;               ///< "name/version"; empty sends none
};

}  // namespace platform

#pragma once
// The HTTP front of the service (Boost.Beast): bounded requests, timeouts for slow
// clients, a cap on connections, keep-alive, and a graceful stop on SIGTERM.

#include <chrono>
#include <memory>
#include <string>

namespace rank {

class Ranking;
struct ServerCore;

struct HttpSettings {
  std::string host = "127.0.0.1";
  int port = 8765;
  int threads = 1;
  int maxConnections = 512;
  std::chrono::milliseconds requestTimeout{5000};
  std::chrono::milliseconds idleTimeout{15000};
  /// Requests from this address name their client in X-Forwarded-For; empty for none.
  std::string trustedProxy;
};

class HttpServer {
 public:
  /// Binds and listens. Throws std::runtime_error with a clear message when the
  /// address is not valid or already in use (another program listens there).
  HttpServer(Ranking& ranking, HttpSettings settings);
  ~HttpServer();
  HttpServer(const HttpServer&) = delete;
  HttpServer& operator=(const HttpServer&) = delete;

  /// The port listened on; the one the system chose when 0 was asked for.
  int port() const;

  /// Serves until SIGTERM or SIGINT. Then takes no new connection, closes idle ones,
  /// lets the ranking finish and answer the recordings under way, waits a few
  /// seconds for the last replies to leave, and returns.
  void run();

 private:
  std::unique_ptr<ServerCore> impl_;
};

}  // namespace rank

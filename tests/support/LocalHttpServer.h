#pragma once
// A small HTTP server on 127.0.0.1 for tests. It answers each request the way
// the test asks: well, slowly, byte by byte, with garbage, cut off by a reset,
// with a huge body, or never. One connection at a time, loopback only.

#include <atomic>
#include <chrono>
#include <cstddef>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace golvix::test {

/// What the server does with one request.
struct ServerReply {
  enum class Kind {
    Answer,        ///< a status line, headers and `body`, then the connection closes
    Raw,           ///< `body` sent exactly as it is (garbage, odd replies), then closes
    ResetMidBody,  ///< announces `body`, sends half of it, then resets the connection
    Huge,          ///< a chunked body of `hugeBytes`, as fast as the client reads
    Endless,       ///< a chunked body that never ends, one byte every `drip`
    Silent,        ///< reads the request and never answers
    HangUp,        ///< closes without a word
  };
  Kind kind = Kind::Answer;
  int status = 200;
  std::string body;
  std::string headers;  ///< extra header lines, each ending in "\r\n"
  bool chunked = false;
  std::chrono::milliseconds delay{0};  ///< wait before the first byte
  std::chrono::milliseconds drip{0};   ///< pause between single bytes; 0 sends at once
  std::size_t hugeBytes = 64u << 20;
};

/// Keeps a proxy named in the environment from taking requests meant for 127.0.0.1.
void keepProxiesOffLoopback();

/// A 200 (or `status`) reply with this body.
ServerReply answer(std::string body, int status = 200);
/// These bytes and nothing else.
ServerReply raw(std::string bytes);
ServerReply ofKind(ServerReply::Kind kind);

class LocalHttpServer {
 public:
  /// Called on the server's thread with the request target ("/a/b?c=d").
  using Handler = std::function<ServerReply(const std::string& target)>;

  explicit LocalHttpServer(Handler handler);
  /// Gives every request the same reply.
  explicit LocalHttpServer(ServerReply reply);
  /// Stops at once, also in the middle of a reply.
  ~LocalHttpServer();
  LocalHttpServer(const LocalHttpServer&) = delete;
  LocalHttpServer& operator=(const LocalHttpServer&) = delete;

  /// An address on 127.0.0.1 where nothing listens: a port the kernel handed
  /// out and took back, so a connection there is refused.
  static std::string refusedUrl(const std::string& target = "/");

  int port() const { return port_; }
  /// "http://127.0.0.1:PORT" followed by `target`.
  std::string url(const std::string& target = "/") const;
  /// Request heads received so far, oldest first.
  std::vector<std::string> heads() const;
  /// Their targets, oldest first.
  std::vector<std::string> targets() const;
  /// Connections the client closed while the server still waited or sent.
  int hangUps() const { return hangUps_; }
  std::size_t bytesSent() const { return bytesSent_; }

 private:
  bool waitFor(int fd, short events, int timeoutMs = -1);
  bool pause(std::chrono::milliseconds how);
  bool sendAll(int fd, const std::string& data);
  bool sendDripping(int fd, const std::string& data, std::chrono::milliseconds drip);
  void serve();
  void handle(int fd);
  void reply(int fd, const ServerReply& r);
  void waitForHangUp(int fd);

  Handler handler_;
  int listenFd_ = -1;
  int stopPipe_[2] = {-1, -1};
  int port_ = 0;
  std::thread thread_;
  mutable std::mutex mutex_;
  std::vector<std::string> heads_;
  std::atomic<int> hangUps_{0};
  std::atomic<std::size_t> bytesSent_{0};
};

}  // namespace golvix::test

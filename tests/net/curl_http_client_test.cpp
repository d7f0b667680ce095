#include "platform/net/CurlHttpClient.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "platform/core/EventQueue.h"
#include "platform/core/Log.h"
#include "platform/core/Scope.h"

namespace platform {
namespace {

using namespace std::chrono_literals;

// A one-connection-at-a-time HTTP server on 127.0.0.1, just enough to put the
// client through replies, silences and hang-ups.
class LoopbackServer {
 public:
  enum class Behaviour {
    Reply,        ///< sends the fixed reply, then closes
    SlowReply,    ///< waits `delay`, then sends the fixed reply
    Echo,         ///< answers 200 with the request target as the body
    Silent,       ///< reads the request and never answers
    HugeChunked,  ///< streams a chunked body far larger than any limit
    Close,        ///< reads the request and hangs up without a word
  };
  static constexpr std::size_t kHugeBytes = 64u << 20;

  explicit LoopbackServer(Behaviour behaviour, std::string reply = {},
                          std::chrono::milliseconds delay = 0ms)
      : behaviour_(behaviour), reply_(std::move(reply)), delay_(delay) {
    listenFd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (listenFd_ < 0 || ::bind(listenFd_, reinterpret_cast<sockaddr*>(&address), length) != 0 ||
        ::listen(listenFd_, 16) != 0 ||
        ::getsockname(listenFd_, reinterpret_cast<sockaddr*>(&address), &length) != 0 ||
        ::pipe2(stopPipe_, O_CLOEXEC) != 0) {
      throw std::runtime_error("loopback server could not start");
    }
    port_ = ntohs(address.sin_port);
    thread_ = std::thread([this] { serve(); });
  }

  ~LoopbackServer() {
    const char byte = 1;
    (void)!::write(stopPipe_[1], &byte, 1);
    thread_.join();
    ::close(listenFd_);
    ::close(stopPipe_[0]);
    ::close(stopPipe_[1]);
  }

  std::string url(const std::string& target) const {
    return "http://127.0.0.1:" + std::to_string(port_) + target;
  }
  /// Request heads received so far, oldest first.
  std::vector<std::string> requests() const {
    std::lock_guard lock(mutex_);
    return requests_;
  }
  /// Connections the client closed while the server was still waiting or sending.
  int hangUps() const { return hangUps_; }
  std::size_t bytesSent() const { return bytesSent_; }

 private:
  // Waits until fd is ready; false when the server stops or the peer goes away.
  bool waitFor(int fd, short events, int timeoutMs = -1) {
    pollfd fds[2] = {{fd, events, 0}, {stopPipe_[0], POLLIN, 0}};
    const int n = ::poll(fds, 2, timeoutMs);
    if (n <= 0 || (fds[1].revents & POLLIN)) return false;
    return (fds[0].revents & events) != 0;
  }

  bool stopRequested() {
    pollfd fd{stopPipe_[0], POLLIN, 0};
    return ::poll(&fd, 1, 0) > 0;
  }

  bool sendAll(int fd, const std::string& data) {
    std::size_t done = 0;
    while (done < data.size()) {
      if (!waitFor(fd, POLLOUT)) return false;
      const ssize_t n = ::send(fd, data.data() + done, data.size() - done, MSG_NOSIGNAL);
      if (n <= 0) {
        ++hangUps_;
        return false;
      }
      done += static_cast<std::size_t>(n);
      bytesSent_ += static_cast<std::size_t>(n);
    }
    return true;
  }

  void serve() {
    while (waitFor(listenFd_, POLLIN)) {
      const int fd = ::accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC);
      if (fd < 0) continue;
      handle(fd);
      ::close(fd);
    }
  }

  void handle(int fd) {
    std::string head;
    char buffer[4096];
    while (head.find("\r\n\r\n") == std::string::npos) {
      if (!waitFor(fd, POLLIN)) return;
      const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
      if (n <= 0) return;
      head.append(buffer, static_cast<std::size_t>(n));
    }
    {
      std::lock_guard lock(mutex_);
      requests_.push_back(head);
    }
    switch (behaviour_) {
      case Behaviour::Reply:
        sendAll(fd, reply_);
        break;
      case Behaviour::SlowReply:
        // Returns early only when the server stops.
        if (waitFor(stopPipe_[0], POLLIN, static_cast<int>(delay_.count()))) return;
        sendAll(fd, reply_);
        break;
      case Behaviour::Echo: {
        const auto from = head.find(' ') + 1;
        const std::string target = head.substr(from, head.find(' ', from) - from);
        sendAll(fd, "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(target.size()) +
                        "\r\nConnection: close\r\n\r\n" + target);
        break;
      }
      case Behaviour::Silent:
        // The client hanging up makes the socket readable with nothing to read.
        while (waitFor(fd, POLLIN)) {
          if (::recv(fd, buffer, sizeof buffer, 0) <= 0) {
            ++hangUps_;
            return;
          }
        }
        break;
      case Behaviour::HugeChunked: {
        if (!sendAll(fd, "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n")) return;
        const std::string chunk = "10000\r\n" + std::string(0x10000, 'x') + "\r\n";
        for (std::size_t sent = 0; sent < kHugeBytes; sent += 0x10000) {
          if (!sendAll(fd, chunk)) return;
        }
        sendAll(fd, "0\r\n\r\n");
        break;
      }
      case Behaviour::Close:
        break;
    }
    if (stopRequested()) return;
    ::shutdown(fd, SHUT_WR);
  }

  const Behaviour behaviour_;
  const std::string reply_;
  const std::chrono::milliseconds delay_;
  int listenFd_ = -1;
  int stopPipe_[2] = {-1, -1};
  int port_ = 0;
  std::thread thread_;
  mutable std::mutex mutex_;
  std::vector<std::string> requests_;
  std::atomic<int> hangUps_{0};
  std::atomic<std::size_t> bytesSent_{0};
};

std::string httpReply(int status, const std::string& reason, const std::string& body,
                      const std::string& extraHeaders = {}) {
  return "HTTP/1.1 " + std::to_string(status) + " " + reason +
         "\r\nContent-Length: " + std::to_string(body.size()) + "\r\nConnection: close\r\n" +
         extraHeaders + "\r\n" + body;
}

// An address where nothing listens: a port the kernel handed out and took back.
std::string refusedUrl() {
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  ::bind(fd, reinterpret_cast<sockaddr*>(&address), length);
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
  ::close(fd);
  return "http://127.0.0.1:" + std::to_string(ntohs(address.sin_port)) + "/ranking";
}

// Runs the main queue until `until` holds or the deadline passes.
bool pumpUntil(EventQueue& queue, const std::function<bool()>& until,
               std::chrono::milliseconds limit = 2000ms) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  for (;;) {
    queue.drain();
    if (until()) return true;
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(2ms);
  }
}

class CurlHttpClientTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // A proxy set in the environment must not swallow loopback requests.
    ::setenv("no_proxy", "127.0.0.1,localhost", 1);
    ::setenv("NO_PROXY", "127.0.0.1,localhost", 1);
  }
  // Every failure here is expected; their warnings would only clutter the output.
  void SetUp() override {
    savedLevel_ = logLevel();
    setLogLevel(LogLevel::Error);
  }
  void TearDown() override { setLogLevel(savedLevel_); }

  // Longer than any wait below, so only an abort can end a silent transfer early.
  HttpOptions options{.connectTimeoutMs = 1000,
                      .totalTimeoutMs = 10000,
                      .maxBodyBytes = 1 << 20,
                      .userAgent = "golvix-test/1"};
  EventQueue queue;
  Scope scope;
  LogLevel savedLevel_ = LogLevel::Info;

  // Posts one request and returns its answer, failing the test when none comes.
  HttpResponse postAndWait(const std::string& url) {
    CurlHttpClient client(queue, options);
    std::optional<HttpResponse> answer;
    int calls = 0;
    client.post(
        url, [&](const HttpResponse& r) { answer = r, ++calls; }, &scope);
    EXPECT_TRUE(pumpUntil(queue, [&] { return answer.has_value(); })) << "no answer from " << url;
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(scope.hookCount(), 0u) << "the finished request left its cancel hook behind";
    return answer.value_or(HttpResponse{});
  }
};

TEST_F(CurlHttpClientTest, SendsAnEmptyPostAndDeliversTheWholeBodyOnce) {
  std::string body(300'000, '\0');
  for (std::size_t i = 0; i < body.size(); ++i) body[i] = static_cast<char>('a' + i % 26);
  LoopbackServer server(LoopbackServer::Behaviour::Reply, httpReply(200, "OK", body));
  const std::string target = "/ranking/submit?nome=Ana%20Lu&email=ana%40example.com&gols=7";

  CurlHttpClient client(queue, options);
  std::optional<HttpResponse> answer;
  int calls = 0;
  client.post(
      server.url(target), [&](const HttpResponse& r) { answer = r, ++calls; }, &scope);
  ASSERT_TRUE(pumpUntil(queue, [&] { return answer.has_value(); }));
  std::this_thread::sleep_for(30ms);
  queue.drain();

  EXPECT_EQ(calls, 1);
  EXPECT_TRUE(answer->ok) << answer->error;
  EXPECT_EQ(answer->status, 200);
  EXPECT_EQ(answer->body, body);
  EXPECT_EQ(scope.hookCount(), 0u);

  const auto requests = server.requests();
  ASSERT_EQ(requests.size(), 1u);
  const std::string& head = requests[0];
  EXPECT_EQ(head.substr(0, head.find("\r\n")), "POST " + target + " HTTP/1.1");
  EXPECT_NE(head.find("\r\nContent-Length: 0\r\n"), std::string::npos) << head;
  EXPECT_NE(head.find("\r\nUser-Agent: golvix-test/1\r\n"), std::string::npos) << head;
  EXPECT_NE(head.find("\r\nAccept-Encoding: identity\r\n"), std::string::npos) << head;
}

TEST_F(CurlHttpClientTest, ConcurrentRequestsEachGetTheirOwnReply) {
  LoopbackServer server(LoopbackServer::Behaviour::Echo);
  CurlHttpClient client(queue, options);
  std::vector<std::string> targets = {"/a?n=1", "/b?n=2", "/c?n=3", "/d?n=4", "/e?n=5"};
  std::vector<std::vector<std::string>> bodies(targets.size());
  for (std::size_t i = 0; i < targets.size(); ++i) {
    client.post(
        server.url(targets[i]), [&, i](const HttpResponse& r) { bodies[i].push_back(r.body); },
        &scope);
  }
  auto allAnswered = [&] {
    for (auto& b : bodies)
      if (b.empty()) return false;
    return true;
  };
  ASSERT_TRUE(pumpUntil(queue, allAnswered));
  for (std::size_t i = 0; i < targets.size(); ++i) {
    EXPECT_EQ(bodies[i], std::vector<std::string>{targets[i]}) << "request " << i;
  }
}

TEST_F(CurlHttpClientTest, StatusDecidesTheOutcome) {
  struct Case {
    const char* name;
    std::string reply;
    bool ok;
    int status;
    std::string body;
  };
  const std::vector<Case> cases = {
      {"200 with a body", httpReply(200, "OK", "{\"posicao\":3}"), true, 200, "{\"posicao\":3}"},
      {"204 without a body", "HTTP/1.1 204 No Content\r\nConnection: close\r\n\r\n", true, 204, ""},
      {"redirect is not followed", httpReply(302, "Found", "", "Location: /elsewhere\r\n"), false,
       302, ""},
      {"404", httpReply(404, "Not Found", "nada"), false, 404, ""},
      {"500", httpReply(500, "Internal Server Error", "oops"), false, 500, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LoopbackServer server(LoopbackServer::Behaviour::Reply, c.reply);
    const HttpResponse r = postAndWait(server.url("/ranking"));
    EXPECT_EQ(r.ok, c.ok);
    EXPECT_EQ(r.status, c.status);
    EXPECT_EQ(r.body, c.body);
    EXPECT_EQ(r.error.empty(), c.ok) << r.error;
    EXPECT_EQ(server.requests().size(), 1u);
  }
}

TEST_F(CurlHttpClientTest, TransportFailuresCarryCurlsMessage) {
  LoopbackServer hangsUp(LoopbackServer::Behaviour::Close);
  struct Case {
    const char* name;
    std::string url;
    std::string errorHas;
  };
  const std::vector<Case> cases = {
      {"connection refused", refusedUrl(), ""},
      {"hang-up without a reply", hangsUp.url("/ranking"), ""},
      {"file scheme refused", "file:///etc/hostname", "\"file\""},
      {"malformed address", "http://[::1/ranking", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const HttpResponse r = postAndWait(c.url);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.status, 0);
    EXPECT_TRUE(r.body.empty());
    EXPECT_FALSE(r.error.empty());
    EXPECT_NE(r.error.find(c.errorHas), std::string::npos) << r.error;
  }
}

TEST_F(CurlHttpClientTest, ServerThatNeverAnswersTimesOut) {
  LoopbackServer server(LoopbackServer::Behaviour::Silent);
  options.connectTimeoutMs = 300;
  options.totalTimeoutMs = 300;
  const HttpResponse r = postAndWait(server.url("/ranking"));
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(r.status, 0);
  EXPECT_NE(r.error.find("timed out"), std::string::npos) << r.error;
}

TEST_F(CurlHttpClientTest, BodyLimitIsInclusive) {
  options.maxBodyBytes = 1000;
  auto chunked = [](std::size_t n) {
    char size[16];
    std::snprintf(size, sizeof size, "%zx", n);
    return "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\nConnection: close\r\n\r\n" +
           std::string(size) + "\r\n" + std::string(n, 'c') + "\r\n0\r\n\r\n";
  };
  struct Case {
    const char* name;
    std::string reply;
    bool ok;
  };
  const std::vector<Case> cases = {
      {"announced, at the limit", httpReply(200, "OK", std::string(1000, 'k')), true},
      {"announced, one over", httpReply(200, "OK", std::string(1001, 'k')), false},
      {"chunked, at the limit", chunked(1000), true},
      {"chunked, one over", chunked(1001), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LoopbackServer server(LoopbackServer::Behaviour::Reply, c.reply);
    const HttpResponse r = postAndWait(server.url("/ranking"));
    EXPECT_EQ(r.ok, c.ok) << r.error;
    EXPECT_EQ(r.body.size(), c.ok ? 1000u : 0u);
    if (!c.ok) {
      EXPECT_NE(r.error.find("1000 bytes"), std::string::npos) << r.error;
    }
  }
}

TEST_F(CurlHttpClientTest, HugeBodyIsAbortedEarly) {
  options.maxBodyBytes = 64 * 1024;
  LoopbackServer server(LoopbackServer::Behaviour::HugeChunked);
  const HttpResponse r = postAndWait(server.url("/ranking"));
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(r.status, 200);
  EXPECT_TRUE(r.body.empty());
  EXPECT_TRUE(pumpUntil(queue, [&] { return server.hangUps() > 0; }))
      << "the client kept reading; server sent " << server.bytesSent();
  EXPECT_LT(server.bytesSent(), LoopbackServer::kHugeBytes);
}

TEST_F(CurlHttpClientTest, CancelledScopeNeverHearsBack) {
  CurlHttpClient client(queue, options);
  int calls = 0;
  auto count = [&](const HttpResponse&) { ++calls; };

  // Cancelled while waiting: the transfer is aborted, so the server sees the hang-up.
  LoopbackServer silent(LoopbackServer::Behaviour::Silent);
  Scope waiting;
  client.post(silent.url("/ranking"), count, &waiting);
  ASSERT_TRUE(pumpUntil(queue, [&] { return silent.requests().size() == 1; }));
  waiting.cancel();
  EXPECT_TRUE(pumpUntil(queue, [&] { return silent.hangUps() == 1; })) << "transfer not aborted";

  // Cancelled after the reply reached the main queue but before it ran.
  LoopbackServer quick(LoopbackServer::Behaviour::Reply, httpReply(200, "OK", "tarde demais"));
  Scope late;
  client.post(quick.url("/ranking"), count, &late);
  const auto deadline = std::chrono::steady_clock::now() + 2s;
  while (queue.empty() && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(2ms);
  }
  ASSERT_FALSE(queue.empty());
  late.cancel();
  queue.drain();

  // Already cancelled when posted: nothing is sent.
  Scope gone;
  gone.cancel();
  client.post(quick.url("/never"), count, &gone);
  EXPECT_EQ(gone.hookCount(), 0u);

  // A live request afterwards still works, and the earlier ones stay silent.
  std::optional<HttpResponse> answer;
  client.post(
      quick.url("/after"), [&](const HttpResponse& r) { answer = r; }, &scope);
  ASSERT_TRUE(pumpUntil(queue, [&] { return answer.has_value(); }));
  EXPECT_TRUE(answer->ok) << answer->error;
  EXPECT_EQ(calls, 0);
  for (const auto& head : quick.requests()) EXPECT_EQ(head.find("/never"), std::string::npos);
}

TEST_F(CurlHttpClientTest, DestroyedClientDeliversNothing) {
  LoopbackServer silent(LoopbackServer::Behaviour::Silent);
  LoopbackServer quick(LoopbackServer::Behaviour::Reply, httpReply(200, "OK", "fim"));
  int calls = 0;
  Scope other;
  {
    CurlHttpClient client(queue, options);
    client.post(
        silent.url("/in-flight"), [&](const HttpResponse&) { ++calls; }, &scope);
    client.post(
        quick.url("/queued"), [&](const HttpResponse&) { ++calls; }, &other);
    const auto deadline = std::chrono::steady_clock::now() + 2s;
    while ((queue.empty() || silent.requests().empty()) &&
           std::chrono::steady_clock::now() < deadline) {
      std::this_thread::sleep_for(2ms);
    }
    ASSERT_FALSE(queue.empty());
    ASSERT_EQ(silent.requests().size(), 1u);
  }
  EXPECT_EQ(scope.hookCount(), 0u);
  EXPECT_EQ(other.hookCount(), 0u);
  queue.drain();
  EXPECT_EQ(calls, 0);
  EXPECT_TRUE(pumpUntil(queue, [&] { return silent.hangUps() == 1; })) << "connection left open";
  scope.cancel();  // must not reach the destroyed client
}

// Captured log lines; the sink is a plain function, so they live here.
std::vector<std::pair<LogLevel, std::string>> gLines;
void captureLine(LogLevel level, std::string_view line) {
  gLines.emplace_back(level, line);
}

TEST_F(CurlHttpClientTest, FailureLogLeavesTheQueryOut) {
  gLines.clear();
  setLogLevel(LogLevel::Debug);
  setLogSink(captureLine);
  const std::string url = refusedUrl() + "/submit?email=ana%40example.com&gols=7";
  const HttpResponse r = postAndWait(url);
  setLogSink(nullptr);

  EXPECT_FALSE(r.ok);
  bool warned = false;
  for (const auto& [level, line] : gLines) {
    if (level < LogLevel::Info) continue;
    EXPECT_EQ(line.find("example.com"), std::string::npos) << line;
    EXPECT_EQ(line.find("gols"), std::string::npos) << line;
    // Scheme, host and path, and nothing after the path.
    if (level == LogLevel::Warn &&
        line.find("http://127.0.0.1/ranking/submit ") != std::string::npos) {
      warned = true;
    }
  }
  EXPECT_TRUE(warned) << "no warning naming http://127.0.0.1/ranking/submit";
}

}  // namespace
}  // namespace platform

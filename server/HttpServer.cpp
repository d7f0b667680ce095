#include "server/HttpServer.h"

#include <array>
#include <atomic>
#include <condition_variable>
#include <csignal>
#include <mutex>
#include <optional>
#include <thread>
#include <unordered_map>
#include <vector>

#include <boost/asio/dispatch.hpp>
#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/signal_set.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>

#include "server/Log.h"
#include "server/Ranking.h"

namespace rank {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
using tcp = asio::ip::tcp;

namespace {

// The board's requests are a request line with a short query and a few headers; a
// name of 30 characters percent-encoded fits many times over.
constexpr std::uint32_t kHeaderLimit = 8192;
// The board sends no body at all. A larger one is refused as it arrives, never kept.
constexpr std::uint64_t kBodyLimit = 1024;
// Connections past the cap are answered 503; past this many more they are just closed.
constexpr int kMaxRefusing = 64;
constexpr auto kStopGrace = std::chrono::seconds(5);
// What a refused client may still send before the connection is dropped anyway.
constexpr std::size_t kMaxLinger = 1 << 20;

}  // namespace

class Session;

struct ServerCore {
  ServerCore(Ranking& r, HttpSettings s) : ranking(r), settings(std::move(s)) {}

  static std::vector<std::unique_ptr<asio::io_context>> makeContexts(int n) {
    std::vector<std::unique_ptr<asio::io_context>> made;
    for (int i = 0; i < std::max(1, n); ++i) made.push_back(std::make_unique<asio::io_context>(1));
    return made;
  }

  void accept();
  void onAccept(beast::error_code ec, tcp::socket socket);
  void beginStop();
  void forget(Session* s);

  Ranking& ranking;
  HttpSettings settings;
  // One io_context per thread, each connection kept on one of them: no strand and no
  // shared reactor lock between threads. The first also accepts and takes signals.
  std::vector<std::unique_ptr<asio::io_context>> contexts = makeContexts(settings.threads);
  std::size_t nextContext = 0;
  tcp::acceptor acceptor{*contexts.front()};
  asio::signal_set signals{*contexts.front(), SIGTERM, SIGINT};
  asio::steady_timer acceptRetry{*contexts.front()};
  std::optional<asio::ip::address> trustedProxy;

  std::atomic<int> serving{0};
  std::atomic<int> refusing{0};
  std::atomic<bool> stopping{false};
  std::mutex stopMutex;
  std::condition_variable stopAsked;
  bool stopRequested = false;

  std::mutex sessionsMutex;
  std::unordered_map<Session*, std::weak_ptr<Session>> sessions;
};

class Session : public std::enable_shared_from_this<Session> {
 public:
  Session(tcp::socket socket, ServerCore& server, bool refused)
      : stream_(std::move(socket)), server_(server), refused_(refused) {}

  ~Session() {
    server_.forget(this);
    (refused_ ? server_.refusing : server_.serving)--;
  }

  /// The io_context every handler of this connection runs on.
  asio::any_io_executor executor() { return stream_.get_executor(); }

  void start() {
    beast::error_code ec;
    tcp::endpoint peer = stream_.socket().remote_endpoint(ec);
    if (!ec) peer_ = peer.address();
    readRequest();
  }

  /// At a graceful stop: a connection waiting for its next request goes at once;
  /// one in the middle of a request gets a little longer, then goes too.
  void stopIfIdle() {
    if (!reading_) return;
    if (waiting_) {
      beast::error_code ec;
      stream_.socket().shutdown(tcp::socket::shutdown_both, ec);
      stream_.close();
    } else {
      stream_.expires_after(std::chrono::seconds(1));
    }
  }

 private:
  void readRequest() {
    if (server_.stopping) return close();
    parser_.emplace();
    parser_->header_limit(kHeaderLimit);
    parser_->body_limit(kBodyLimit);
    reading_ = true;
    if (buffer_.size() > 0) return readRest();
    // An idle keep-alive connection may wait this long for its next request to begin.
    waiting_ = true;
    stream_.expires_after(server_.settings.idleTimeout);
    stream_.async_read_some(buffer_.prepare(4096),
                            [self = shared_from_this()](beast::error_code ec, std::size_t n) {
                              self->waiting_ = false;
                              if (ec) return self->close();
                              self->buffer_.commit(n);
                              self->readRest();
                            });
  }

  // Once a request has begun it must arrive whole in time, however slowly its bytes
  // trickle in.
  void readRest() {
    waiting_ = false;
    stream_.expires_after(server_.settings.requestTimeout);
    http::async_read(
        stream_, buffer_, *parser_,
        [self = shared_from_this()](beast::error_code ec, std::size_t) { self->onRead(ec); });
  }

  void onRead(beast::error_code ec) {
    if (ec == http::error::body_limit) return refuse(413, "the ranking takes no request body");
    if (ec == http::error::header_limit) return refuse(431, "the request's head is too long");
    if (ec == http::error::end_of_stream || ec == beast::error::timeout ||
        ec == asio::error::operation_aborted || ec == asio::error::connection_reset ||
        ec == asio::error::eof || ec == asio::error::bad_descriptor) {
      return close();
    }
    if (ec) return refuse(400, "not an HTTP/1.1 request");
    reading_ = false;
    stream_.expires_never();
    handle(parser_->release());
  }

  void handle(http::request<http::string_body> req) {
    unsigned version = req.version();
    bool keepAlive = req.keep_alive() && !refused_;
    if (refused_) {
      Reply r{503, "too many connections; try again shortly\n", {}, 1};
      return write(std::move(r), version, false, true);
    }
    std::string client = clientAddress(req);
    auto self = shared_from_this();
    auto later = [self, version, keepAlive](Reply r) {
      asio::post(self->stream_.get_executor(),
                 [self, r = std::move(r), version, keepAlive]() mutable {
                   self->write(std::move(r), version, keepAlive);
                 });
    };
    std::optional<Reply> now = server_.ranking.handle(
        std::string_view(req.method_string().data(), req.method_string().size()),
        std::string_view(req.target().data(), req.target().size()), client, std::move(later));
    if (now) write(std::move(*now), version, keepAlive);
  }

  std::string clientAddress(const http::request<http::string_body>& req) const {
    if (server_.trustedProxy && peer_ == *server_.trustedProxy) {
      auto field = req.find("X-Forwarded-For");
      if (field != req.end()) {
        std::string_view list(field->value().data(), field->value().size());
        std::size_t comma = list.rfind(',');
        std::string_view last = comma == std::string_view::npos ? list : list.substr(comma + 1);
        while (!last.empty() && last.front() == ' ') last.remove_prefix(1);
        while (!last.empty() && last.back() == ' ') last.remove_suffix(1);
        beast::error_code ec;
        asio::ip::address a = asio::ip::make_address(std::string(last), ec);
        if (!ec) return a.to_string();
      }
    }
    return peer_.to_string();
  }

  void refuse(int status, const char* why) {
    reading_ = false;
    write(Reply{status, std::string(why) + "\n", {}, 0}, 11, false, true);
  }

  // `linger`: the client may still be sending (a body refused half-way, a request
  // refused for the cap); closing at once would reset the connection and could
  // destroy the reply before the client reads it.
  void write(Reply reply, unsigned version, bool keepAlive, bool linger = false) {
    auto res = std::make_shared<http::response<http::string_body>>(
        static_cast<http::status>(reply.status), version);
    res->set(http::field::server, "golvix-rank");
    res->set(http::field::content_type, "text/plain; charset=utf-8");
    res->set(http::field::cache_control, "no-store");
    if (!reply.allow.empty()) res->set(http::field::allow, reply.allow);
    if (reply.retryAfter > 0) res->set(http::field::retry_after, std::to_string(reply.retryAfter));
    res->body() = std::move(reply.body);
    res->keep_alive(keepAlive && !server_.stopping);
    res->prepare_payload();
    stream_.expires_after(server_.settings.requestTimeout);
    http::async_write(stream_, *res,
                      [self = shared_from_this(), res, linger](beast::error_code ec, std::size_t) {
                        if (!ec && linger) return self->lingerThenClose();
                        if (ec || !res->keep_alive()) return self->close();
                        self->readRequest();
                      });
  }

  // Reads and drops what is still coming, a bounded amount for a bounded time, after
  // the sending side has been shut.
  void lingerThenClose() {
    beast::error_code ec;
    stream_.socket().shutdown(tcp::socket::shutdown_send, ec);
    stream_.expires_after(std::chrono::seconds(1));
    drain();
  }

  void drain() {
    stream_.async_read_some(asio::buffer(drained_),
                            [self = shared_from_this()](beast::error_code ec, std::size_t n) {
                              self->lingered_ += n;
                              if (ec || self->lingered_ > kMaxLinger) return self->close();
                              self->drain();
                            });
  }

  void close() {
    reading_ = false;
    beast::error_code ec;
    // Shutting the sending side first lets the client read the last reply before the
    // connection goes.
    stream_.socket().shutdown(tcp::socket::shutdown_send, ec);
    stream_.close();
  }

  beast::tcp_stream stream_;
  beast::flat_buffer buffer_;
  std::optional<http::request_parser<http::string_body>> parser_;
  ServerCore& server_;
  asio::ip::address peer_;
  bool refused_;
  std::array<char, 16384> drained_{};
  std::size_t lingered_ = 0;
  bool reading_ = false;
  bool waiting_ = false;
};

void ServerCore::accept() {
  asio::io_context& next = *contexts[nextContext++ % contexts.size()];
  acceptor.async_accept(
      next, [this](beast::error_code ec, tcp::socket socket) { onAccept(ec, std::move(socket)); });
}

void ServerCore::onAccept(beast::error_code ec, tcp::socket socket) {
  if (stopping || ec == asio::error::operation_aborted) return;
  if (ec) {
    // Out of file descriptors, most likely: wait a moment instead of spinning.
    static std::atomic<bool> told{false};
    if (!told.exchange(true)) logLine("cannot accept connections: " + ec.message());
    acceptRetry.expires_after(std::chrono::milliseconds(100));
    acceptRetry.async_wait([this](beast::error_code e) {
      if (!e) accept();
    });
    return;
  }
  beast::error_code ignored;
  socket.set_option(tcp::no_delay(true), ignored);
  bool refused = false;
  if (serving.fetch_add(1) >= settings.maxConnections) {
    serving--;
    if (refusing.fetch_add(1) >= kMaxRefusing) {
      refusing--;
      socket.close(ignored);
      return accept();
    }
    refused = true;
  }
  auto session = std::make_shared<Session>(std::move(socket), *this, refused);
  {
    std::lock_guard lock(sessionsMutex);
    sessions.emplace(session.get(), session);
  }
  asio::dispatch(session->executor(), [session] { session->start(); });
  accept();
}

void ServerCore::forget(Session* s) {
  std::lock_guard lock(sessionsMutex);
  sessions.erase(s);
}

void ServerCore::beginStop() {
  if (stopping.exchange(true)) return;
  beast::error_code ec;
  acceptor.close(ec);
  acceptRetry.cancel();
  std::vector<std::shared_ptr<Session>> open;
  {
    std::lock_guard lock(sessionsMutex);
    for (auto& [raw, weak] : sessions) {
      if (auto s = weak.lock()) open.push_back(std::move(s));
    }
  }
  for (auto& s : open) {
    asio::post(s->executor(), [s] { s->stopIfIdle(); });
  }
  std::lock_guard lock(stopMutex);
  stopRequested = true;
  stopAsked.notify_all();
}

HttpServer::HttpServer(Ranking& ranking, HttpSettings settings)
    : impl_(std::make_unique<ServerCore>(ranking, std::move(settings))) {
  ServerCore& m = *impl_;
  beast::error_code ec;
  std::string host = m.settings.host == "localhost" ? "127.0.0.1" : m.settings.host;
  asio::ip::address address = asio::ip::make_address(host, ec);
  if (ec) {
    throw std::runtime_error("--listen: " + m.settings.host +
                             " is not an IP address (for example 127.0.0.1 or 0.0.0.0)");
  }
  if (!m.settings.trustedProxy.empty()) {
    asio::ip::address proxy = asio::ip::make_address(m.settings.trustedProxy, ec);
    if (ec) throw std::runtime_error("--trusted-proxy: not an IP address");
    m.trustedProxy = proxy;
  }
  tcp::endpoint endpoint(address, static_cast<unsigned short>(m.settings.port));
  std::string where =
      (address.is_v6() ? "[" + host + "]" : host) + ":" + std::to_string(m.settings.port);
  m.acceptor.open(endpoint.protocol(), ec);
  if (ec) throw std::runtime_error("cannot listen on " + where + ": " + ec.message());
  // SO_REUSEADDR only lets a restarted service bind while old connections linger in
  // TIME_WAIT; it never lets two services share a port (SO_REUSEPORT would).
  m.acceptor.set_option(asio::socket_base::reuse_address(true), ec);
  m.acceptor.bind(endpoint, ec);
  if (ec == asio::error::address_in_use) {
    throw std::runtime_error(where +
                             " is already in use: another golvix-rank, or another program, "
                             "listens there. Stop it, or choose another port with --listen.");
  }
  if (ec) throw std::runtime_error("cannot listen on " + where + ": " + ec.message());
  m.acceptor.listen(asio::socket_base::max_listen_connections, ec);
  if (ec) throw std::runtime_error("cannot listen on " + where + ": " + ec.message());
}

HttpServer::~HttpServer() = default;

int HttpServer::port() const {
  beast::error_code ec;
  return impl_->acceptor.local_endpoint(ec).port();
}

void HttpServer::run() {
  ServerCore& m = *impl_;
  std::vector<asio::executor_work_guard<asio::io_context::executor_type>> guards;
  for (auto& c : m.contexts) guards.push_back(asio::make_work_guard(*c));
  m.signals.async_wait([&m](beast::error_code ec, int) {
    if (!ec) m.beginStop();
  });
  m.accept();
  std::vector<std::thread> threads;
  for (auto& c : m.contexts) threads.emplace_back([&c] { c->run(); });
  {
    std::unique_lock lock(m.stopMutex);
    m.stopAsked.wait(lock, [&m] { return m.stopRequested; });
  }
  // Recordings already taken are written and answered; new ones are refused.
  m.ranking.stop();
  auto deadline = std::chrono::steady_clock::now() + kStopGrace;
  while ((m.serving > 0 || m.refusing > 0) && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  guards.clear();
  for (auto& c : m.contexts) c->stop();
  for (auto& t : threads) t.join();
}

}  // namespace rank

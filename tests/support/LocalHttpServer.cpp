/*
 * Serves connections one after another on a single thread that the constructor starts once the
 * socket is listening. For each, serve accepts, handle reads the request head, records it and asks
 * the handler for a reply, and reply plays it out. The waits for clients and the pauses between
 * bytes also watch stopPipe_, through which the destructor ends the thread. The mutex guards the
 * recorded heads, and the counters are atomic because tests read them from another thread.
 */
#include "tests/support/LocalHttpServer.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <stdexcept>

namespace golvix::test {

namespace {

const char* reason(int status) {
  switch (status) {
    case 200:
      return "OK";
    case 204:
      return "No Content";
    case 302:
      return "Found";
    case 404:
      return "Not Found";
    case 500:
      return "Internal Server Error";
    case 503:
      return "Service Unavailable";
    default:
      return "Status";
  }
}

// The size is written in hexadecimal before the data: "hello" becomes "5\r\nhello\r\n", and 65536
// bytes are announced as 10000.
std::string chunk(const std::string& data) {
  char size[20];
  std::snprintf(size, sizeof size, "%zx\r\n", data.size());
  return size + data + "\r\n";
}

// length is a whole header line with its line end, or the reply is malformed. The last "\r\n" is
// the blank line that ends the head.
std::string head(const ServerReply& r, const std::string& length) {
  return "HTTP/1.1 " + std::to_string(r.status) + " " + reason(r.status) + "\r\n" + length +
         "Connection: close\r\n" + r.headers + "\r\n";
}

const std::string kChunkedHeader = "Transfer-Encoding: chunked\r\n";

}  // namespace

// Both spellings are set because clients differ in which they read. This changes the whole
// process's environment, so call it before other threads may be reading it.
void keepProxiesOffLoopback() {
  ::setenv("no_proxy", "127.0.0.1,localhost", 1);
  ::setenv("NO_PROXY", "127.0.0.1,localhost", 1);
}

ServerReply answer(std::string body, int status) {
  ServerReply r;
  r.status = status;
  r.body = std::move(body);
  return r;
}

ServerReply raw(std::string bytes) {
  ServerReply r;
  r.kind = ServerReply::Kind::Raw;
  r.body = std::move(bytes);
  return r;
}

ServerReply ofKind(ServerReply::Kind kind) {
  ServerReply r;
  r.kind = kind;
  return r;
}

// The lambda keeps its own copy of the reply, so the caller's may go away.
LocalHttpServer::LocalHttpServer(ServerReply reply)
    : LocalHttpServer(Handler([reply](const std::string&) { return reply; })) {}

LocalHttpServer::LocalHttpServer(Handler handler) : handler_(std::move(handler)) {
  listenFd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  // The port was left at 0, so bind lets the kernel choose a free one and getsockname reads it
  // back. The order matters, and the first failure skips the rest.
  if (listenFd_ < 0 || ::bind(listenFd_, reinterpret_cast<sockaddr*>(&address), length) != 0 ||
      ::listen(listenFd_, 16) != 0 ||
      ::getsockname(listenFd_, reinterpret_cast<sockaddr*>(&address), &length) != 0 ||
      ::pipe2(stopPipe_, O_CLOEXEC) != 0) {
    if (listenFd_ >= 0) ::close(listenFd_);
    throw std::runtime_error("the local HTTP server could not start");
  }
  port_ = ntohs(address.sin_port);
  // The thread starts last because it uses the sockets at once, and by now the members declared
  // after thread_ are initialised too.
  thread_ = std::thread([this] { serve(); });
}

LocalHttpServer::~LocalHttpServer() {
  // Nobody reads this byte, so the pipe stays readable and every later wait ends as well. The
  // descriptors are closed after the join, when the thread can no longer use them.
  const char byte = 1;
  (void)!::write(stopPipe_[1], &byte, 1);
  thread_.join();
  ::close(listenFd_);
  ::close(stopPipe_[0]);
  ::close(stopPipe_[1]);
}

// The socket is bound to learn a free port but does not listen, and it is closed before the
// address is returned.
std::string LocalHttpServer::refusedUrl(const std::string& target) {
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  ::bind(fd, reinterpret_cast<sockaddr*>(&address), length);
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
  ::close(fd);
  return "http://127.0.0.1:" + std::to_string(ntohs(address.sin_port)) + target;
}

std::string LocalHttpServer::url(const std::string& target) const {
  return "http://127.0.0.1:" + std::to_string(port_) + target;
}

std::vector<std::string> LocalHttpServer::heads() const {
  std::lock_guard lock(mutex_);
  return heads_;
}

std::vector<std::string> LocalHttpServer::targets() const {
  std::vector<std::string> out;
  for (const auto& h : heads()) {
    // The target lies between the first two spaces: in "GET /a?b=1 HTTP/1.1" from is 4 and the
    // next space is at 10, which gives the six characters "/a?b=1".
    const auto from = h.find(' ') + 1;
    out.push_back(h.substr(from, h.find(' ', from) - from));
  }
  return out;
}

// False when the server stops, the time runs out or the peer goes away.
bool LocalHttpServer::waitFor(int fd, short events, int timeoutMs) {
  pollfd fds[2] = {{fd, events, 0}, {stopPipe_[0], POLLIN, 0}};
  const int n = ::poll(fds, 2, timeoutMs);
  // The stop signal wins even when fd is ready too. A timeout of -1, the default, waits without
  // limit.
  if (n <= 0 || (fds[1].revents & POLLIN)) return false;
  return (fds[0].revents & events) != 0;
}

// False when the server stops meanwhile.
bool LocalHttpServer::pause(std::chrono::milliseconds how) {
  if (how.count() <= 0) return true;
  pollfd fd{stopPipe_[0], POLLIN, 0};
  // poll returns 0 when the full time has passed, so a stop cuts the pause short where a plain
  // sleep would hold up the destructor.
  return ::poll(&fd, 1, static_cast<int>(how.count())) == 0;
}

bool LocalHttpServer::sendAll(int fd, const std::string& data) {
  std::size_t done = 0;
  while (done < data.size()) {
    if (!waitFor(fd, POLLOUT)) return false;
    // send may take just part of the data, hence the loop. MSG_NOSIGNAL turns a vanished client
    // into an error here instead of a SIGPIPE that would end the test program.
    const ssize_t n = ::send(fd, data.data() + done, data.size() - done, MSG_NOSIGNAL);
    if (n <= 0) {
      ++hangUps_;
      return false;
    }
    done += static_cast<std::size_t>(n);
    // Headers and chunk framing count here as well as body bytes.
    bytesSent_ += static_cast<std::size_t>(n);
  }
  return true;
}

bool LocalHttpServer::sendDripping(int fd, const std::string& data,
                                   std::chrono::milliseconds drip) {
  if (drip.count() <= 0) return sendAll(fd, data);
  // The callers pass head and body as one string, so the status line and headers drip too.
  for (char c : data) {
    if (!sendAll(fd, std::string(1, c)) || !pause(drip)) return false;
  }
  return true;
}

void LocalHttpServer::serve() {
  while (waitFor(listenFd_, POLLIN)) {
    const int fd = ::accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC);
    // A client that left before being accepted is no reason to stop serving.
    if (fd < 0) continue;
    handle(fd);
    ::close(fd);
  }
}

void LocalHttpServer::handle(int fd) {
  std::string request;
  char buffer[4096];
  // The head may arrive in several pieces, so reading goes on until its blank line. A client that
  // leaves earlier is not recorded.
  while (request.find("\r\n\r\n") == std::string::npos) {
    if (!waitFor(fd, POLLIN)) return;
    const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
    if (n <= 0) return;
    request.append(buffer, static_cast<std::size_t>(n));
  }
  // Body bytes that came along with the head are cut off, and the 4 keeps the blank line itself.
  request.resize(request.find("\r\n\r\n") + 4);
  {
    // The head is stored before the reply goes out, so a test that has its answer finds it. The
    // lock is released before the handler runs, which may then call heads() itself.
    std::lock_guard lock(mutex_);
    heads_.push_back(request);
  }
  const auto from = request.find(' ') + 1;
  const ServerReply r = handler_(request.substr(from, request.find(' ', from) - from));
  if (!pause(r.delay)) return;
  reply(fd, r);
}

void LocalHttpServer::reply(int fd, const ServerReply& r) {
  using Kind = ServerReply::Kind;
  switch (r.kind) {
    case Kind::Answer: {
      const std::string length =
          r.chunked ? kChunkedHeader : "Content-Length: " + std::to_string(r.body.size()) + "\r\n";
      // "hi" is sent as "2\r\nhi\r\n0\r\n\r\n". An empty body sends just the final zero chunk,
      // since chunk("") would already look like the end.
      const std::string body =
          r.chunked ? (r.body.empty() ? "" : chunk(r.body)) + "0\r\n\r\n" : r.body;
      if (!sendDripping(fd, head(r, length) + body, r.drip)) return;
      break;
    }
    case Kind::Raw:
      if (!sendDripping(fd, r.body, r.drip)) return;
      break;
    case Kind::ResetMidBody: {
      const std::string length = "Content-Length: " + std::to_string(r.body.size()) + "\r\n";
      // A body of 5 bytes is announced as 5 but stops after 2, so the client is still waiting when
      // the reset comes.
      if (!sendAll(fd, head(r, length) + r.body.substr(0, r.body.size() / 2))) return;
      // A linger of zero makes close send a reset instead of an orderly end.
      linger reset{1, 0};
      ::setsockopt(fd, SOL_SOCKET, SO_LINGER, &reset, sizeof reset);
      // Returning skips the shutdown below, which would send the orderly end first.
      return;
    }
    case Kind::Huge: {
      if (!sendAll(fd, head(r, kChunkedHeader))) return;
      const std::string piece = chunk(std::string(0x10000, 'x'));
      // The size is rounded up to whole pieces of 65536 bytes: 100000 sends two, or 131072 bytes
      // of data.
      for (std::size_t sent = 0; sent < r.hugeBytes; sent += 0x10000) {
        if (!sendAll(fd, piece)) return;
      }
      if (!sendAll(fd, "0\r\n\r\n")) return;
      break;
    }
    case Kind::Endless:
      if (!sendAll(fd, head(r, kChunkedHeader))) return;
      // The loop ends when the client goes away or the server stops. With no drip set it pauses 50
      // ms, so it does not flood the client.
      while (sendAll(fd, chunk("#")) &&
             pause(r.drip.count() > 0 ? r.drip : std::chrono::milliseconds(50))) {
      }
      return;
    case Kind::Silent:
      waitForHangUp(fd);
      return;
    case Kind::HangUp:
      break;
  }
  ::shutdown(fd, SHUT_WR);
}

// The client hanging up makes the socket readable with nothing to read.
void LocalHttpServer::waitForHangUp(int fd) {
  char buffer[512];
  while (waitFor(fd, POLLIN)) {
    if (::recv(fd, buffer, sizeof buffer, 0) <= 0) {
      ++hangUps_;
      return;
    }
  }
}

}  // namespace golvix::test

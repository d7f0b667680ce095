/*
 * Speaks HTTP/1.1 over a plain loopback socket and turns listings into board rows for the tests. A
 * connection sends raw bytes and reads replies one at a time, keeping bytes beyond the current
 * reply for the next read. Failures come back as false or an empty optional, so the tests decide
 * what they mean. The target builders encode what the service receives, while boardRows() and
 * decodeEscapes() take apart what it answers.
 */
#include "server/tests/RankClient.h"

#include "server/Hex.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cctype>
#include <cstdlib>

namespace rank::test {

Connection::Connection(int port) {
  fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd_ < 0) return;
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_port = htons(static_cast<uint16_t>(port));
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // On failure fd_ goes back to -1, which is how connected() and the destructor know there is no
  // socket.
  if (::connect(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
    ::close(fd_);
    fd_ = -1;
    return;
  }
  // Without Nagle's algorithm small writes go out at once, so a request sent in pieces is not held
  // back to be merged.
  int one = 1;
  ::setsockopt(fd_, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
}

Connection::~Connection() {
  if (fd_ >= 0) ::close(fd_);
}

bool Connection::send(std::string_view bytes) {
  while (!bytes.empty()) {
    // The kernel may take only part of the bytes, hence the loop. MSG_NOSIGNAL makes a closed peer
    // show up as an error here, not as a SIGPIPE that ends the test process.
    ssize_t n = ::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    if (n <= 0) return false;
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

namespace {

// Whether the socket has something to read (or has been closed) before the deadline.
bool readableBefore(int fd, std::chrono::steady_clock::time_point deadline) {
  auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
      deadline - std::chrono::steady_clock::now());
  // A negative timeout would make poll() wait forever. Less than a whole millisecond rounds down
  // to 0 and counts as expired.
  if (left.count() <= 0) return false;
  pollfd p{fd, POLLIN, 0};
  return ::poll(&p, 1, static_cast<int>(left.count())) > 0;
}

}  // namespace

std::optional<HttpReply> Connection::read(std::chrono::milliseconds timeout) {
  // One deadline covers the whole reply, so a peer that trickles bytes cannot extend the wait with
  // each one.
  auto deadline = std::chrono::steady_clock::now() + timeout;
  auto fill = [&]() {
    if (!readableBefore(fd_, deadline)) return false;
    char buf[65536];
    ssize_t n = ::recv(fd_, buf, sizeof buf, 0);
    if (n <= 0) return false;
    // Bytes are only added here. After a timeout they stay in pending_, and a later read() carries
    // on from them.
    pending_.append(buf, static_cast<std::size_t>(n));
    return true;
  };
  std::size_t end;
  while ((end = pending_.find("\r\n\r\n")) == std::string::npos) {
    if (!fill()) return std::nullopt;
  }
  HttpReply reply;
  std::string head = pending_.substr(0, end);
  std::size_t lineEnd = head.find("\r\n");
  std::string status = head.substr(0, lineEnd);
  // "HTTP/1.1 200" has 12 characters, and the status digits start at index 9.
  if (status.size() < 12) return std::nullopt;
  reply.status = std::atoi(status.c_str() + 9);
  std::size_t at = lineEnd == std::string::npos ? head.size() : lineEnd + 2;
  while (at < head.size()) {
    std::size_t next = head.find("\r\n", at);
    std::string line = head.substr(at, next == std::string::npos ? std::string::npos : next - at);
    std::size_t colon = line.find(':');
    if (colon != std::string::npos) {
      std::string name = line.substr(0, colon);
      for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
      std::size_t v = line.find_first_not_of(' ', colon + 1);
      // Spaces before the value are dropped, and a value of nothing else becomes empty. When a
      // name repeats, its last line wins.
      reply.headers[name] = v == std::string::npos ? "" : line.substr(v);
    }
    if (next == std::string::npos) break;
    at = next + 2;
  }
  std::size_t length = 0;
  if (auto it = reply.headers.find("content-length"); it != reply.headers.end()) {
    length = static_cast<std::size_t>(std::atol(it->second.c_str()));
  }
  // The 4 is the blank line's "\r\n\r\n". With the headers ending at 80 and a length of 20, 104
  // bytes must be there. Without a Content-Length the body is taken as empty.
  while (pending_.size() < end + 4 + length) {
    if (!fill()) return std::nullopt;
  }
  reply.body = pending_.substr(end + 4, length);
  // Only this reply is removed; the start of a following one stays for the next read().
  pending_.erase(0, end + 4 + length);
  return reply;
}

std::optional<HttpReply> Connection::post(const std::string& target) {
  if (!send("POST " + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: 0\r\n\r\n")) {
    return std::nullopt;
  }
  return read();
}

bool Connection::closedWithin(std::chrono::milliseconds timeout) {
  auto deadline = std::chrono::steady_clock::now() + timeout;
  for (;;) {
    if (!readableBefore(fd_, deadline)) return false;
    char buf[4096];
    // 0 is an orderly close and a negative result an error such as a reset; both count as closed.
    // What is read here is thrown away and does not reach pending_.
    if (::recv(fd_, buf, sizeof buf, 0) <= 0) return true;
  }
}

std::optional<HttpReply> postOnce(int port, const std::string& target) {
  Connection c(port);
  if (!c.connected()) return std::nullopt;
  return c.post(target);
}

std::string percentEncode(std::string_view value) {
  static const char hex[] = "0123456789ABCDEF";
  std::string out;
  // Taken as unsigned, so bytes from 80 up are valid for isalnum() and shift to an index of 0 to
  // 15: C3 A9 becomes "%C3%A9".
  for (unsigned char c : value) {
    if (std::isalnum(c) || c == '-' || c == '.' || c == '_' || c == '~') {
      out += static_cast<char>(c);
    } else {
      out += '%';
      out += hex[c >> 4];
      out += hex[c & 15];
    }
  }
  return out;
}

std::string listTarget() {
  return "/multi/rank.aspx?comando=lista_golvix&tt=295220137";
}

std::string recordTarget(const std::string& nome, const std::string& pontos,
                         const std::string& email, const std::string& numero) {
  return "/multi/rank.aspx?comando=grav_golvix&nome=" + percentEncode(nome) +
         "&pontos=" + percentEncode(pontos) + "&email=" + percentEncode(email) +
         "&numero=" + percentEncode(numero) + "&tt=295220137";
}

namespace {

// Empty parts are kept, so positions hold: "a||b" gives "a", "" and "b", and an empty string gives
// one empty part.
std::vector<std::string> split(const std::string& s, char at) {
  std::vector<std::string> parts;
  std::size_t start = 0;
  for (;;) {
    std::size_t next = s.find(at, start);
    parts.push_back(s.substr(start, next == std::string::npos ? std::string::npos : next - start));
    if (next == std::string::npos) return parts;
    start = next + 1;
  }
}

}  // namespace

std::vector<BoardRow> boardRows(const std::string& body) {
  // Without the marker find() returns npos, and the whole body is kept.
  std::string data = body.substr(0, body.find("<!DOCTYPE"));
  std::vector<std::string> elements = split(data, '#');
  std::vector<BoardRow> rows(5);
  for (std::size_t k = 1; k <= 5 && k < elements.size(); ++k) {
    if (elements[k].empty()) continue;
    std::vector<std::string> f = split(elements[k], '|');
    // Padded to four fields, so a short element gives blank fields where f[2] or f[3] would be out
    // of range.
    f.resize(std::max<std::size_t>(f.size(), 4));
    rows[k - 1] = {f[0], f[2], f[3]};
  }
  return rows;
}

std::string decodeEscapes(std::string_view text) {
  auto hex = hexDigitValue;
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    // Both digits must lie within the text: "%41" becomes 4 * 16 + 1 = 65, "A", while "%4" at the
    // end stays as it is. Decoded output is not looked at again, so "%2541" gives "%41".
    if (text[i] == '%' && i + 2 < text.size() && hex(text[i + 1]) >= 0 && hex(text[i + 2]) >= 0) {
      out += static_cast<char>(hex(text[i + 1]) * 16 + hex(text[i + 2]));
      i += 2;
    } else {
      out += text[i];
    }
  }
  return out;
}

}  // namespace rank::test

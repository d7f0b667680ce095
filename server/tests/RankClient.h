#pragma once
// The tests' side of the wire: raw HTTP over loopback, as exact as the tests need
// (a byte at a time, a body that never ends, connections held open), and the
// board's own reading of a listing.

#include <chrono>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace rank::test {

struct HttpReply {
  int status = 0;
  /// Header names in lower case.
  std::map<std::string, std::string> headers;
  std::string body;
};

/// One TCP connection to 127.0.0.1.
class Connection {
 public:
  explicit Connection(int port);
  ~Connection();
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;

  bool connected() const { return fd_ >= 0; }
  /// Sends all the bytes; false once the peer has gone.
  bool send(std::string_view bytes);
  /// Reads one whole reply (its body by Content-Length); nothing on a close or a timeout.
  std::optional<HttpReply> read(std::chrono::milliseconds timeout = std::chrono::seconds(10));
  /// Sends an empty-bodied POST of the target, as the game does, and reads the reply.
  std::optional<HttpReply> post(const std::string& target);
  /// Whether the peer closes the connection within the time (unread replies are skipped).
  bool closedWithin(std::chrono::milliseconds timeout);
  int fd() const { return fd_; }

 private:
  int fd_ = -1;
  std::string pending_;
};

/// POST of the target on a connection of its own.
std::optional<HttpReply> postOnce(int port, const std::string& target);

/// The game's encoding of a parameter value: UTF-8 bytes, RFC 3986 unreserved
/// characters as they are, every other byte as %XX.
std::string percentEncode(std::string_view value);
/// The target of a listing request.
std::string listTarget();
/// The target of a recording request, every value encoded as the game does.
std::string recordTarget(const std::string& nome, const std::string& pontos,
                         const std::string& email, const std::string& numero);

/// A row of the board, read exactly as the game's board reads a listing.
struct BoardRow {
  std::string position;
  std::string nome;
  std::string pontos;
};
/// The board's reading: the body cut at "<!DOCTYPE", split at "#", element 0 dropped,
/// elements 1 to 5 split at "|" into position, unused, name and points. Always five
/// rows; a missing or empty element gives a blank one.
std::vector<BoardRow> boardRows(const std::string& body);
/// Percent escapes decoded, any "%" not starting one kept as it is.
std::string decodeEscapes(std::string_view text);

}  // namespace rank::test

/*
 * Loads a 32-byte secret from a file, making the file first when it is absent, and turns values
 * into hexadecimal HMAC-SHA-256 strings under it. loadOrCreate reads back whatever file ended up
 * at the path, so a fresh key passes the same checks as an old one. The hashing methods differ
 * only in the label they hand to mac; changing a label would orphan the hashes already stored.
 */
#include "server/PlayerKey.h"

#include <cerrno>
#include <cstring>
#include <stdexcept>

#include <fcntl.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <openssl/rand.h>
#include <sys/stat.h>
#include <unistd.h>

#include "server/Hex.h"

namespace rank {

namespace {

constexpr std::size_t kKeyBytes = 32;

[[noreturn]] void fail(const std::string& path, const std::string& what) {
  throw std::runtime_error("key file " + path + ": " + what);
}

bool writeAll(int fd, const std::string& text) {
  std::size_t done = 0;
  while (done < text.size()) {
    ssize_t n = ::write(fd, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<std::size_t>(n);
  }
  return true;
}

void syncDirectoryOf(const std::string& path) {
  // "/srv/a/key" gives "/srv/a/"; a bare "key" has no slash, npos + 1 wraps to 0, and the empty
  // result is opened as ".".
  std::string dir = path.substr(0, path.find_last_of('/') + 1);
  int fd = ::open(dir.empty() ? "." : dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd >= 0) {
    ::fsync(fd);
    ::close(fd);
  }
}

// Written under a temporary name and linked into place, so that two instances
// starting at once over one key file end up with the same key, never half of one.
void create(const std::string& path) {
  unsigned char bytes[kKeyBytes];
  if (RAND_bytes(bytes, sizeof bytes) != 1) fail(path, "the system's random source failed");
  std::string text = toHex(bytes, sizeof bytes) + "\n";
  OPENSSL_cleanse(bytes, sizeof bytes);
  std::string temp = path + ".new." + std::to_string(::getpid());
  int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (fd < 0) fail(path, std::string("cannot be created: ") + std::strerror(errno));
  // Synced before the link below, so the final name never points at contents that a crash could
  // still lose.
  bool ok = writeAll(fd, text) && ::fsync(fd) == 0;
  ::close(fd);
  OPENSSL_cleanse(text.data(), text.size());
  if (!ok) {
    ::unlink(temp.c_str());
    fail(path, "cannot be written");
  }
  // EEXIST means another instance linked its key first: that one stays, this one is dropped, and
  // loadOrCreate reads the winner's.
  if (::link(temp.c_str(), path.c_str()) != 0 && errno != EEXIST) {
    // Saved because unlink may overwrite errno.
    int err = errno;
    ::unlink(temp.c_str());
    fail(path, std::string("cannot be created: ") + std::strerror(err));
  }
  ::unlink(temp.c_str());
  syncDirectoryOf(path);
}

}  // namespace

PlayerKey PlayerKey::loadOrCreate(const std::string& path) {
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
  if (fd < 0 && errno == ENOENT) {
    create(path);
    fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
  }
  if (fd < 0) fail(path, std::string("cannot be read: ") + std::strerror(errno));
  // Checked on the open descriptor, not the path, so the answers belong to the very file that is
  // read.
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    fail(path, "is not a regular file");
  }
  if ((st.st_mode & 077) != 0) {
    ::close(fd);
    fail(path, "can be read by other users; make it private with: chmod 600 " + path);
  }
  // One byte more than 64 digits and a newline, so a longer file reads as 66 bytes and fails the
  // length test instead of being cut to fit.
  char text[2 * kKeyBytes + 2];
  ssize_t n = ::read(fd, text, sizeof text);
  ::close(fd);
  std::array<unsigned char, 32> key{};
  bool ok = n == static_cast<ssize_t>(2 * kKeyBytes) ||
            (n == static_cast<ssize_t>(2 * kKeyBytes + 1) && text[2 * kKeyBytes] == '\n');
  for (std::size_t i = 0; ok && i < kKeyBytes; ++i) {
    int hi = hexDigitValue(text[2 * i]);
    int lo = hexDigitValue(text[2 * i + 1]);
    ok = hi >= 0 && lo >= 0;
    key[i] = static_cast<unsigned char>(hi * 16 + lo);
  }
  OPENSSL_cleanse(text, sizeof text);
  if (!ok) fail(path, "does not hold a key (64 hexadecimal digits)");
  return PlayerKey(key);
}

std::string PlayerKey::mac(std::string_view label, std::string_view value) const {
  // The label keeps an e-mail address and a number that happen to be equal apart.
  std::string message(label);
  // The zero byte marks where the label ends, so label and value cannot run together into another
  // pair's message.
  message += '\0';
  message.append(value);
  unsigned char out[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  HMAC(EVP_sha256(), key_.data(), static_cast<int>(key_.size()),
       reinterpret_cast<const unsigned char*>(message.data()), message.size(), out, &length);
  return toHex(out, length);
}

std::string PlayerKey::hashEmail(std::string_view email) const {
  return mac("email", email);
}

std::string PlayerKey::hashNumero(std::string_view numero) const {
  return mac("numero", numero);
}

std::string PlayerKey::check() const {
  return mac("key check", "");
}

}  // namespace rank

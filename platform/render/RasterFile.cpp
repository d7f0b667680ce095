#include "platform/render/RasterFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <memory>
#include <utility>

namespace platform {

namespace {

constexpr char kMagic[8] = {'R', 'A', 'S', 'T', 'E', 'R', '0', '1'};
// Larger than any window's picture; a header claiming more is damage.
constexpr std::int32_t kMaxSide = 16384;
constexpr std::uint32_t kMaxKey = 4096;

struct Header {
  char magic[8];
  std::uint32_t keyBytes;
  std::int32_t width, height, offsetX, offsetY;
  std::uint8_t alpha, opaque, unused[2];
  std::uint64_t keySum, pixelSum;
};

std::uint64_t mix(std::uint64_t h) {
  h ^= h >> 33;
  h *= 0xFF51AFD7ED558CCDull;
  h ^= h >> 33;
  return h;
}

/// The pixels row by row, without the rows' padding.
std::uint64_t pixelSum(const PixelView& v) {
  std::uint64_t h = 0;
  for (int y = 0; y < v.height; ++y)
    h = fingerprint(
        reinterpret_cast<const unsigned char*>(v.pixels) + static_cast<long>(y) * v.stride,
        static_cast<std::size_t>(v.width) * 4, h ^ static_cast<std::uint64_t>(y));
  return h;
}

bool readAll(int fd, void* to, std::size_t n) {
  auto* p = static_cast<unsigned char*>(to);
  while (n > 0) {
    ssize_t got = ::read(fd, p, n);
    if (got <= 0) return false;
    p += got;
    n -= static_cast<std::size_t>(got);
  }
  return true;
}

bool writeAll(int fd, const void* from, std::size_t n) {
  auto* p = static_cast<const unsigned char*>(from);
  while (n > 0) {
    ssize_t put = ::write(fd, p, n);
    if (put <= 0) return false;
    p += put;
    n -= static_cast<std::size_t>(put);
  }
  return true;
}

struct Fd {
  int fd;
  ~Fd() {
    if (fd >= 0) ::close(fd);
  }
};

}  // namespace

std::uint64_t fingerprint(const void* data, std::size_t bytes, std::uint64_t seed) {
  // Eight bytes at a time through a multiply and a fold: a pass over a whole
  // window's picture takes a fraction of a millisecond.
  auto* p = static_cast<const unsigned char*>(data);
  std::uint64_t h = seed ^ (bytes * 0x9E3779B97F4A7C15ull);
  std::size_t i = 0;
  for (; i + 8 <= bytes; i += 8) {
    std::uint64_t w;
    std::memcpy(&w, p + i, 8);
    h = (h ^ mix(w)) * 0x9E3779B97F4A7C15ull;
    h ^= h >> 29;
  }
  std::uint64_t tail = 0;
  if (bytes > i) std::memcpy(&tail, p + i, bytes - i);
  return mix(h ^ mix(tail ^ (bytes - i)));
}

bool writeRasterFile(const std::filesystem::path& file, std::string_view key, const Raster& r) {
  PixelView v = r.pixels.view();
  if (!r.pixels || key.size() > kMaxKey || v.width > kMaxSide || v.height > kMaxSide) return false;
  Header h{};
  std::memcpy(h.magic, kMagic, sizeof kMagic);
  h.keyBytes = static_cast<std::uint32_t>(key.size());
  h.width = v.width;
  h.height = v.height;
  h.offsetX = r.offsetX;
  h.offsetY = r.offsetY;
  h.alpha = r.pixels.hasAlpha();
  h.opaque = r.opaque;
  h.keySum = fingerprint(key);
  h.pixelSum = pixelSum(v);

  // A name of this process's own: two games starting at once never share one.
  std::string part = file.string();
  part.append(".").append(std::to_string(::getpid())).append(".part");
  bool ok;
  {
    Fd out{::open(part.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644)};
    if (out.fd < 0) return false;
    ok = writeAll(out.fd, &h, sizeof h) && writeAll(out.fd, key.data(), key.size());
    for (int y = 0; ok && y < v.height; ++y)
      ok = writeAll(
          out.fd,
          reinterpret_cast<const unsigned char*>(v.pixels) + static_cast<long>(y) * v.stride,
          static_cast<std::size_t>(v.width) * 4);
    ok = ::close(std::exchange(out.fd, -1)) == 0 && ok;
  }
  // No sync: a file lost to a crash is only drawn again.
  if (ok) ok = ::rename(part.c_str(), file.c_str()) == 0;
  if (!ok) ::unlink(part.c_str());
  return ok;
}

RasterPtr readRasterFile(const std::filesystem::path& file, std::string_view key) {
  Fd in{::open(file.c_str(), O_RDONLY | O_CLOEXEC)};
  if (in.fd < 0) return nullptr;
  struct stat st {};
  Header h{};
  if (::fstat(in.fd, &st) != 0 || !readAll(in.fd, &h, sizeof h)) return nullptr;
  if (std::memcmp(h.magic, kMagic, sizeof kMagic) != 0 || h.keyBytes != key.size() ||
      h.width <= 0 || h.height <= 0 || h.width > kMaxSide || h.height > kMaxSide ||
      h.keySum != fingerprint(key))
    return nullptr;
  std::size_t row = static_cast<std::size_t>(h.width) * 4;
  if (static_cast<std::uint64_t>(st.st_size) != sizeof h + key.size() + row * h.height)
    return nullptr;
  std::string stored(key.size(), '\0');
  if (!readAll(in.fd, stored.data(), stored.size()) || stored != key) return nullptr;
  PixelImage pixels(h.width, h.height, h.alpha != 0);
  if (!pixels) return nullptr;
  PixelView v = pixels.view();
  for (int y = 0; y < h.height; ++y)
    if (!readAll(in.fd,
                 reinterpret_cast<unsigned char*>(v.pixels) + static_cast<long>(y) * v.stride, row))
      return nullptr;
  if (pixelSum(v) != h.pixelSum) return nullptr;
  auto r = std::make_shared<Raster>(std::move(pixels), h.offsetX, h.offsetY);
  r->opaque = h.opaque != 0;
  return r;
}

}  // namespace platform

#include "platform/render/RasterFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <zstd.h>

#include <cstring>
#include <memory>
#include <utility>
#include <vector>

namespace platform {

namespace {

// The pixels follow the key as one zstd frame: drawn art is mostly runs of
// one colour, and a window's backdrop of 8 MB keeps in about 300 kB, read
// back faster than its raw bytes from an old laptop's disk.
constexpr char kMagic[8] = {'R', 'A', 'S', 'T', 'E', 'R', '0', '2'};
constexpr int kLevel = 1;
// Larger than any window's picture; a header claiming more is damage.
constexpr std::int32_t kMaxSide = 16384;
constexpr std::uint32_t kMaxKey = 4096;

struct Header {
  char magic[8];
  std::uint32_t keyBytes;
  std::int32_t width, height, offsetX, offsetY;
  std::uint8_t alpha, opaque;
  std::uint8_t colour;  ///< one colour throughout: the pixels are that colour alone
  std::uint8_t unused;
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
  // A picture of one colour is kept as that colour and its size.
  std::uint32_t colour = r.colour.value_or(0);
  PixelView v = r.colour ? PixelView{&colour, 1, 1, 4} : r.pixels.view();
  if (!r.drawn() || key.size() > kMaxKey || r.width() <= 0 || r.height() <= 0 ||
      r.width() > kMaxSide || r.height() > kMaxSide)
    return false;
  Header h{};
  std::memcpy(h.magic, kMagic, sizeof kMagic);
  h.keyBytes = static_cast<std::uint32_t>(key.size());
  h.width = r.width();
  h.height = r.height();
  h.colour = r.colour.has_value();
  h.offsetX = r.offsetX;
  h.offsetY = r.offsetY;
  h.alpha = r.pixels.hasAlpha();
  h.opaque = r.opaque;
  h.keySum = fingerprint(key);
  h.pixelSum = pixelSum(v);

  const std::size_t row = static_cast<std::size_t>(v.width) * 4;
  std::vector<unsigned char> rows;
  const void* raw = v.pixels;
  if (static_cast<std::size_t>(v.stride) != row) {
    rows.resize(row * v.height);
    for (int y = 0; y < v.height; ++y)
      std::memcpy(
          rows.data() + row * y,
          reinterpret_cast<const unsigned char*>(v.pixels) + static_cast<long>(y) * v.stride, row);
    raw = rows.data();
  }
  std::vector<unsigned char> packed(ZSTD_compressBound(row * v.height));
  std::size_t packedBytes;
  {
    ZSTD_CCtx* cx = ZSTD_createCCtx();
    if (!cx) return false;
    ZSTD_CCtx_setParameter(cx, ZSTD_c_compressionLevel, kLevel);
    ZSTD_CCtx_setParameter(cx, ZSTD_c_checksumFlag, 1);
    packedBytes = ZSTD_compress2(cx, packed.data(), packed.size(), raw, row * v.height);
    ZSTD_freeCCtx(cx);
    if (ZSTD_isError(packedBytes)) return false;
  }

  // A name of this process's own: two games starting at once never share one.
  std::string part = file.string();
  part.append(".").append(std::to_string(::getpid())).append(".part");
  bool ok;
  {
    Fd out{::open(part.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644)};
    if (out.fd < 0) return false;
    ok = writeAll(out.fd, &h, sizeof h) && writeAll(out.fd, key.data(), key.size()) &&
         writeAll(out.fd, packed.data(), packedBytes);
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
  const std::size_t row = h.colour ? 4 : static_cast<std::size_t>(h.width) * 4;
  const std::size_t rawBytes = row * (h.colour ? 1 : static_cast<std::size_t>(h.height));
  if (static_cast<std::uint64_t>(st.st_size) <= sizeof h + key.size()) return nullptr;
  const std::size_t packedBytes = static_cast<std::size_t>(st.st_size) - sizeof h - key.size();
  std::string stored(key.size(), '\0');
  if (!readAll(in.fd, stored.data(), stored.size()) || stored != key) return nullptr;
  std::vector<unsigned char> packed(packedBytes);
  if (!readAll(in.fd, packed.data(), packed.size()) ||
      ZSTD_getFrameContentSize(packed.data(), packed.size()) != rawBytes)
    return nullptr;
  auto unpack = [&](void* to) {
    std::size_t got = ZSTD_decompress(to, rawBytes, packed.data(), packed.size());
    return !ZSTD_isError(got) && got == rawBytes;
  };
  if (h.colour) {
    std::uint32_t colour = 0;
    if (!unpack(&colour) || pixelSum(PixelView{&colour, 1, 1, 4}) != h.pixelSum) return nullptr;
    auto r = std::make_shared<Raster>(PixelImage{}, h.offsetX, h.offsetY);
    r->opaque = h.opaque != 0;
    r->colour = colour;
    r->colourWidth = h.width;
    r->colourHeight = h.height;
    return r;
  }
  PixelImage pixels(h.width, h.height, h.alpha != 0);
  if (!pixels) return nullptr;
  PixelView v = pixels.view();
  if (static_cast<std::size_t>(v.stride) == row) {
    if (!unpack(v.pixels)) return nullptr;
  } else {
    std::vector<unsigned char> rows(rawBytes);
    if (!unpack(rows.data())) return nullptr;
    for (int y = 0; y < h.height; ++y)
      std::memcpy(reinterpret_cast<unsigned char*>(v.pixels) + static_cast<long>(y) * v.stride,
                  rows.data() + row * y, row);
  }
  if (pixelSum(v) != h.pixelSum) return nullptr;
  auto r = std::make_shared<Raster>(std::move(pixels), h.offsetX, h.offsetY);
  r->opaque = h.opaque != 0;
  return r;
}

}  // namespace platform

/*
 * Converts between sample buffers in floating point and 16-bit PCM WAV bytes. Writing builds the
 * complete file in memory, a 44-byte header followed by interleaved samples, and then saves it in
 * one go. Reading loads the whole file and walks its chunks until it meets the audio data, so the
 * format chunk has to come first. Both directions assemble integers byte by byte, low byte first,
 * whatever the host's byte order.
 */
#include "wav.h"

#include <cstring>
#include <fstream>
#include <stdexcept>

namespace soundgen {

namespace {

void put16(std::string& out, std::uint16_t v) {
  out.push_back(static_cast<char>(v & 0xff));
  out.push_back(static_cast<char>(v >> 8));
}

void put32(std::string& out, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xff));
}

std::uint32_t get32(const unsigned char* p) {
  // The top byte is widened to unsigned before the shift, since 0x80 or more would otherwise land
  // in the sign bit of an int.
  return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

std::uint16_t get16(const unsigned char* p) {
  return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}

}  // namespace

void writeWav(const std::string& path, const Buffer& buf, std::uint64_t ditherSeed) {
  const int channels = buf.channels();
  const auto frames = static_cast<std::uint32_t>(buf.size());
  const std::uint32_t dataBytes = frames * static_cast<std::uint32_t>(channels) * 2;
  std::string out;
  out.reserve(44 + dataBytes);
  out += "RIFF";
  // The RIFF size leaves out its own 8-byte preamble: 44 - 8 = 36, plus the samples.
  put32(out, 36 + dataBytes);
  out += "WAVEfmt ";
  put32(out, 16);
  put16(out, 1);  // PCM
  put16(out, static_cast<std::uint16_t>(channels));
  put32(out, kRate);
  put32(out, static_cast<std::uint32_t>(kRate * channels * 2));
  put16(out, static_cast<std::uint16_t>(channels * 2));
  put16(out, 16);
  out += "data";
  put32(out, dataBytes);
  Rng rng(ditherSeed);
  for (std::uint32_t i = 0; i < frames; ++i) {
    for (int c = 0; c < channels; ++c) {
      double s = (c == 0 ? buf.left[i] : buf.right[i]) * 32767.0;
      s += rng.uniform() - rng.uniform();  // triangular dither, one step peak to peak each way
      // Clamping follows the dither because noise can push a full-scale sample past the range, and
      // 32768 would wrap to -32768 when narrowed.
      long v = std::lround(std::clamp(s, -32768.0, 32767.0));
      put16(out, static_cast<std::uint16_t>(static_cast<std::int16_t>(v)));
    }
  }
  std::ofstream f(path, std::ios::binary);
  f.write(out.data(), static_cast<std::streamsize>(out.size()));
  if (!f) throw std::runtime_error("cannot write " + path);
}

Buffer readWav(const std::string& path, int& rate) {
  std::ifstream f(path, std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
  if (!f.eof() && !f) throw std::runtime_error("cannot read " + path);
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
  if (bytes.size() < 12 || std::memcmp(p, "RIFF", 4) != 0 || std::memcmp(p + 8, "WAVE", 4) != 0) {
    throw std::runtime_error(path + ": not a WAV file");
  }
  int channels = 0;
  int bits = 0;
  std::size_t pos = 12;
  while (pos + 8 <= bytes.size()) {
    std::uint32_t size = get32(p + pos + 4);
    const unsigned char* body = p + pos + 8;
    // A chunk claiming more bytes than remain is cut to what is there, so a truncated file still
    // yields its whole frames.
    std::size_t available = std::min<std::size_t>(size, bytes.size() - pos - 8);
    if (std::memcmp(p + pos, "fmt ", 4) == 0 && available >= 16) {
      if (get16(body) != 1) throw std::runtime_error(path + ": not PCM");
      channels = get16(body + 2);
      rate = static_cast<int>(get32(body + 4));
      bits = get16(body + 14);
    } else if (std::memcmp(p + pos, "data", 4) == 0) {
      if (bits != 16 || channels < 1 || channels > 2) {
        throw std::runtime_error(path + ": only 16-bit mono or stereo is read");
      }
      // Division drops a partial last frame: 10 bytes of stereo give 2 frames.
      std::size_t frames = available / (2 * static_cast<std::size_t>(channels));
      Buffer buf = channels == 2 ? Buffer::stereo(frames) : Buffer::mono(frames);
      for (std::size_t i = 0; i < frames; ++i) {
        for (int c = 0; c < channels; ++c) {
          auto v = static_cast<std::int16_t>(get16(body + 2 * (i * channels + c)));
          (c == 0 ? buf.left : buf.right)[i] = v / 32768.0;
        }
      }
      return buf;
    }
    // Chunks are padded to even length, so a size of 5 advances 8 + 5 + 1 = 14 bytes.
    pos += 8 + size + (size & 1);
  }
  throw std::runtime_error(path + ": no audio data");
}

}  // namespace soundgen

#include "platform/audio/SoundLength.h"

#include <algorithm>
#include <cstring>
#include <fstream>
#include <system_error>
#include <vector>

namespace platform {
namespace {

using Bytes = std::span<const std::uint8_t>;

std::uint32_t be32(const std::uint8_t* p) {
  return std::uint32_t(p[0]) << 24 | std::uint32_t(p[1]) << 16 | std::uint32_t(p[2]) << 8 | p[3];
}
std::uint32_t le32(const std::uint8_t* p) {
  return std::uint32_t(p[3]) << 24 | std::uint32_t(p[2]) << 16 | std::uint32_t(p[1]) << 8 | p[0];
}
std::uint16_t le16(const std::uint8_t* p) {
  return std::uint16_t(p[1] << 8 | p[0]);
}

bool startsWith(Bytes b, std::size_t at, const char* text) {
  std::size_t n = std::strlen(text);
  return at + n <= b.size() && std::memcmp(b.data() + at, text, n) == 0;
}

Micros toMicros(std::int64_t samples, std::int64_t sampleRate) {
  return (samples * 1'000'000 + sampleRate / 2) / sampleRate;
}

// ---- MP3 -------------------------------------------------------------------

struct Frame {
  int size = 0;  ///< bytes, header included
  int sampleRate = 0;
  int samplesPerFrame = 0;
  int sideInfo = 0;  ///< bytes between the header (and its CRC) and the main data
  bool crc = false;
};

// Layer III bit rates in kbit/s by index; 0 (free format) and 15 are not playable here.
constexpr int kBitrateV1[16] = {0,   32,  40,  48,  56,  64,  80,  96,
                                112, 128, 160, 192, 224, 256, 320, 0};
constexpr int kBitrateV2[16] = {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160, 0};
constexpr int kSampleRateV1[3] = {44100, 48000, 32000};

// The bits that stay the same in every frame of one stream: sync, version, layer
// and sample rate.
bool sameStream(const std::uint8_t* a, const std::uint8_t* b) {
  return a[1] == b[1] && (a[2] & 0x0C) == (b[2] & 0x0C);
}

std::optional<Frame> parseFrameHeader(Bytes b, std::size_t at) {
  if (at + 4 > b.size()) return std::nullopt;
  const std::uint8_t* p = b.data() + at;
  if (p[0] != 0xFF || (p[1] & 0xE0) != 0xE0) return std::nullopt;
  int versionBits = (p[1] >> 3) & 3;  // 0: MPEG-2.5, 1: reserved, 2: MPEG-2, 3: MPEG-1
  int layerBits = (p[1] >> 1) & 3;    // 1: layer III
  int bitrateIndex = p[2] >> 4;
  int rateIndex = (p[2] >> 2) & 3;
  if (versionBits == 1 || layerBits != 1 || rateIndex == 3 || (p[3] & 3) == 2) return std::nullopt;
  bool mpeg1 = versionBits == 3;
  int kbps = mpeg1 ? kBitrateV1[bitrateIndex] : kBitrateV2[bitrateIndex];
  if (kbps == 0) return std::nullopt;
  bool mono = (p[3] >> 6) == 3;
  Frame f;
  f.sampleRate = kSampleRateV1[rateIndex] >> (mpeg1 ? 0 : versionBits == 2 ? 1 : 2);
  f.samplesPerFrame = mpeg1 ? 1152 : 576;
  int padding = (p[2] >> 1) & 1;
  f.size = (mpeg1 ? 144000 : 72000) * kbps / f.sampleRate + padding;
  f.sideInfo = mpeg1 ? (mono ? 17 : 32) : (mono ? 9 : 17);
  f.crc = (p[1] & 1) == 0;
  return f;
}

// Every ID3v2 tag at `at` (a file may carry more than one), skipped.
std::size_t skipId3v2(Bytes b, std::size_t at) {
  while (startsWith(b, at, "ID3") && at + 10 <= b.size()) {
    const std::uint8_t* p = b.data() + at;
    if ((p[6] | p[7] | p[8] | p[9]) & 0x80) break;  // sizes are 7 bits a byte
    std::size_t size = std::size_t(p[6]) << 21 | std::size_t(p[7]) << 14 | p[8] << 7 | p[9];
    bool footer = (p[5] & 0x10) != 0;
    at += 10 + size + (footer ? 10 : 0);
  }
  return at;
}

// Where the audio ends: before the ID3v1, APE and Lyrics3 tags that may close
// the file, read from the back as their layouts intend.
std::size_t audioEnd(Bytes b) {
  std::size_t end = b.size();
  for (;;) {
    if (end >= 128 && startsWith(b, end - 128, "TAG")) {
      end -= 128;
    } else if (end >= 32 && startsWith(b, end - 32, "APETAGEX")) {
      std::uint32_t size = le32(b.data() + end - 32 + 12);  // items and footer
      bool header = (le32(b.data() + end - 32 + 20) & 0x80000000u) != 0;
      std::size_t total = std::size_t(size) + (header ? 32 : 0);
      if (size < 32 || total > end) return end;
      end -= total;
    } else if (end >= 15 && startsWith(b, end - 9, "LYRICS200")) {
      std::size_t size = 0;
      for (std::size_t i = end - 15; i < end - 9; ++i) {
        if (b[i] < '0' || b[i] > '9') return end;
        size = size * 10 + (b[i] - '0');
      }
      if (size + 15 > end) return end;
      end -= size + 15;
    } else {
      return end;
    }
  }
}

// A frame counts as the start of the stream when the next one follows it (or the
// audio ends with it), so stray sync bits in junk are not taken for audio.
std::optional<std::size_t> findFirstFrame(Bytes b, std::size_t from) {
  for (std::size_t at = from; at + 4 <= b.size(); ++at) {
    auto f = parseFrameHeader(b, at);
    if (!f) continue;
    std::size_t next = at + f->size;
    if (next == b.size() || next == audioEnd(b)) return at;
    auto g = parseFrameHeader(b, next);
    if (g && sameStream(b.data() + at, b.data() + next)) return at;
  }
  return std::nullopt;
}

struct InfoTag {
  std::optional<std::uint32_t> frames;
  int delay = 0;
  int padding = 0;
};

// The Xing/Info frame written by LAME and others: a silent first frame that holds
// the frame count and, in its LAME extension, the encoder delay and padding.
std::optional<InfoTag> readInfoTag(Bytes b, std::size_t frameAt, const Frame& f) {
  std::size_t at = frameAt + 4 + (f.crc ? 2 : 0) + f.sideInfo;
  std::size_t end = std::min(b.size(), frameAt + f.size);
  if (at + 8 > end || !(startsWith(b, at, "Xing") || startsWith(b, at, "Info")))
    return std::nullopt;
  std::uint32_t flags = be32(b.data() + at + 4);
  InfoTag tag;
  std::size_t p = at + 8;
  if (flags & 1) {
    if (p + 4 > end) return std::nullopt;
    tag.frames = be32(b.data() + p);
    p += 4;
  }
  if (flags & 2) p += 4;    // byte count
  if (flags & 4) p += 100;  // seek table
  if (flags & 8) p += 4;    // quality
  // LAME extension: 9-byte encoder name, then delay and padding 12 bits each at +21.
  bool lame = startsWith(b, p, "LAME") || startsWith(b, p, "Lavf") || startsWith(b, p, "Lavc") ||
              startsWith(b, p, "GOGO");
  if (lame && p + 24 <= end) {
    const std::uint8_t* d = b.data() + p + 21;
    tag.delay = d[0] << 4 | d[1] >> 4;
    tag.padding = (d[1] & 0x0F) << 8 | d[2];
  }
  return tag;
}

std::optional<Micros> mp3Length(Bytes b) {
  auto first = findFirstFrame(b, skipId3v2(b, 0));
  if (!first) return std::nullopt;
  auto head = parseFrameHeader(b, *first);
  auto info = readInfoTag(b, *first, *head);

  std::int64_t frames = 0;
  std::size_t at = *first;
  while (auto f = parseFrameHeader(b, at)) {
    if (!sameStream(b.data() + *first, b.data() + at)) break;
    if (at + f->size > b.size()) return std::nullopt;  // the last frame is cut short
    ++frames;
    at += f->size;
  }
  // Zero padding may sit between the last frame and the closing tags; anything
  // else there is damage (a cut frame, garbage, a second stream).
  if (at != b.size()) {
    std::size_t end = audioEnd(b);
    if (at > end || std::any_of(b.begin() + at, b.begin() + end, [](auto c) { return c != 0; }))
      return std::nullopt;
  }

  std::int64_t samples;
  if (info) {
    std::int64_t audioFrames = frames - 1;  // the tag frame is not played
    if (info->frames) {
      // Fewer frames than the tag promises: the file was cut.
      if (*info->frames > audioFrames) return std::nullopt;
      audioFrames = *info->frames;
    }
    samples = audioFrames * head->samplesPerFrame - info->delay - info->padding;
  } else {
    samples = frames * head->samplesPerFrame;
  }
  if (samples <= 0) return std::nullopt;
  return toMicros(samples, head->sampleRate);
}

// ---- WAV -------------------------------------------------------------------

std::optional<Micros> wavLength(Bytes b) {
  bool haveFormat = false;
  std::uint16_t format = 0, channels = 0, blockAlign = 0;
  std::uint32_t sampleRate = 0;
  std::optional<std::uint32_t> factSamples;
  std::optional<std::uint32_t> dataSize;
  std::size_t at = 12;
  while (!(haveFormat && dataSize) && at + 8 <= b.size()) {
    std::uint32_t size = le32(b.data() + at + 4);
    std::size_t body = at + 8;
    if (size > b.size() - body) return std::nullopt;  // a chunk runs past the end
    if (startsWith(b, at, "fmt ")) {
      if (size < 16) return std::nullopt;
      const std::uint8_t* p = b.data() + body;
      format = le16(p);
      channels = le16(p + 2);
      sampleRate = le32(p + 4);
      blockAlign = le16(p + 12);
      if (format == 0xFFFE && size >= 26) format = le16(p + 24);  // extensible: its sub-format
      haveFormat = true;
    } else if (startsWith(b, at, "fact") && size >= 4) {
      factSamples = le32(b.data() + body);
    } else if (startsWith(b, at, "data")) {
      dataSize = size;
    }
    at = body + size + (size & 1);
  }
  if (!haveFormat || !dataSize || channels == 0 || sampleRate == 0 || blockAlign == 0)
    return std::nullopt;
  std::int64_t frames;
  bool plain = format == 1 || format == 3 || format == 6 || format == 7;  // PCM, float, A/µ-law
  if (plain)
    frames = *dataSize / blockAlign;
  else if (factSamples)
    frames = *factSamples;
  else
    return std::nullopt;
  if (frames <= 0) return std::nullopt;
  return toMicros(frames, sampleRate);
}

}  // namespace

std::optional<Micros> soundLength(std::span<const std::uint8_t> bytes) {
  if (startsWith(bytes, 0, "RIFF") && startsWith(bytes, 8, "WAVE")) return wavLength(bytes);
  return mp3Length(bytes);
}

std::optional<Micros> soundLength(const std::filesystem::path& file) {
  std::error_code ec;
  if (!std::filesystem::is_regular_file(file, ec)) return std::nullopt;
  auto size = std::filesystem::file_size(file, ec);
  if (ec) return std::nullopt;
  std::ifstream in(file, std::ios::binary);
  std::vector<std::uint8_t> bytes(size);
  // read() reports errors through the stream state, where a stream iterator throws.
  if (!in.read(reinterpret_cast<char*>(bytes.data()), std::streamsize(size))) return std::nullopt;
  return soundLength(std::span<const std::uint8_t>(bytes));
}

}  // namespace platform

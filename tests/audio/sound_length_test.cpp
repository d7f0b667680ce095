/*
 * Checks soundLength through two entrances, a file path and a span of bytes, against lengths in
 * microseconds or std::nullopt. Fixture sounds from disk go in by path. Damaged and tagged MP3s
 * are made in memory from copies of tone_cbr.mp3, with frameStarts showing where to cut or spoil
 * them. WAV input needs no fixture for its odd cases: the Wav builder collects chunks in call
 * order and bytes() puts the RIFF header in front.
 */
#include "platform/audio/SoundLength.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

namespace platform {
namespace {
namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

const fs::path kSounds = fs::path(GOLVIX_TEST_FIXTURES) / "sounds";

// A file that can't be opened gives an empty vector, not an error, because the stream iterator is
// at its end at once. The frame count assertion in the trailing bytes test then stops that test.
Bytes readFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), {});
}

std::optional<Micros> lengthOf(const Bytes& b) {
  return soundLength(std::span(b));
}

void append(Bytes& b, const std::string& s) {
  b.insert(b.end(), s.begin(), s.end());
}
// Writes the lowest `bytes` bytes of v, low byte first, and drops higher bits: 2000 with 4 bytes
// becomes D0 07 00 00. `bytes` must not pass 4, since a shift by 32 or more is undefined for this
// type.
void appendLe(Bytes& b, std::uint32_t v, int bytes) {
  for (int i = 0; i < bytes; ++i) b.push_back(std::uint8_t(v >> (8 * i)));
}

// Where the frames of tone_cbr.mp3 (64 kbit/s, 44.1 kHz, mono) begin.
std::vector<std::size_t> frameStarts(const Bytes& b) {
  std::vector<std::size_t> at;
  // Writing the bound as i + 2 < size keeps inputs shorter than two bytes from wrapping the
  // unsigned subtraction. The mask 0xFD ignores the padding bit, so third bytes 0x50 and 0x52 both
  // match; at this bitrate frames alternate between 208 and 209 bytes.
  for (std::size_t i = 0; i + 2 < b.size(); ++i)
    if (b[i] == 0xFF && b[i + 1] == 0xFB && (b[i + 2] & 0xFD) == 0x50) at.push_back(i);
  return at;
}

// An APEv2 tag with header, one item and footer.
Bytes makeApeTag() {
  // The item is value size 3, flags, a zero-terminated key and the value without terminator: 4 + 4
  // + 7 + 3 = 18 bytes.
  Bytes item;
  appendLe(item, 3, 4);
  appendLe(item, 0, 4);
  append(item, "Artist");
  item.push_back(0);
  append(item, "Gol");
  Bytes b;
  // Header and footer share one 32-byte layout and differ only in their flags, so one lambda
  // writes both.
  auto block = [&](std::uint32_t flags) {
    append(b, "APETAGEX");
    appendLe(b, 2000, 4);
    // The size counts the items and the footer but not the header: 18 + 32 = 50, although the
    // whole tag takes 82 bytes.
    appendLe(b, std::uint32_t(item.size() + 32), 4);
    appendLe(b, 1, 4);
    appendLe(b, flags, 4);
    // Eight reserved zero bytes fill the block up to 32.
    b.resize(b.size() + 8, 0);
  };
  block(0xA0000000u);  // has a header, is the header
  b.insert(b.end(), item.begin(), item.end());
  // The footer keeps the bit saying a header exists and drops the one saying "this is the header".
  block(0x80000000u);
  return b;
}

// Every fixture is the same 0.5 s tone; with an Info frame and LAME tag the
// encoder's delay and padding come off, so each reads exactly 500 ms.
struct FixtureCase {
  const char* file;
  Micros length;
};

TEST(SoundLength, ReadsTheFixtures) {
  const FixtureCase cases[] = {
      {"tone_cbr.mp3", 500'000},
      {"tone_vbr.mp3", 500'000},
      {"tone_id3.mp3", 500'000},
      {"tone_mpeg2.mp3", 500'000},
      {"tone_mpeg25.mp3", 500'000},
      {"tone.wav", 500'000},
      // No Info frame: nothing to trim, so 21 whole frames of 1152 samples at 44.1 kHz.
      {"tone_notag.mp3", 548'571},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    // Goes through the path overload; the tests on built bytes use lengthOf instead.
    EXPECT_EQ(soundLength(kSounds / c.file), std::optional<Micros>(c.length));
  }
}

TEST(SoundLength, UnplayableFilesHaveNoLength) {
  fs::path empty = fs::path(testing::TempDir()) / "golvix_empty.mp3";
  // Opening and closing the stream is enough to create a file of zero bytes, or to empty one left
  // by an earlier run.
  std::ofstream(empty).close();
  // The list also holds the sounds directory itself and a path that doesn't exist, so failing to
  // open or read must end in nullopt too.
  const fs::path cases[] = {kSounds / "truncated.mp3", kSounds / "not_a_sound.mp3",
                            kSounds / "missing.mp3", kSounds, empty};
  for (const auto& file : cases) {
    SCOPED_TRACE(file.string());
    EXPECT_EQ(soundLength(file), std::nullopt);
  }
  // Reached even when a case fails, because EXPECT_EQ doesn't leave the test.
  fs::remove(empty);
}

// What real files carry after the last frame, and what makes them damaged.
TEST(SoundLength, TrailingBytesAreTagsOrDamage) {
  const Bytes cbr = readFile(kSounds / "tone_cbr.mp3");
  const Bytes apeTag = makeApeTag();
  const char kLame[] = "LAME";

  // An ID3v1 tag is 128 bytes at the end of the file: "TAG" and 125 more.
  Bytes id3v1 = cbr;
  append(id3v1, "TAG");
  id3v1.resize(id3v1.size() + 125, ' ');

  // Two tags stacked: the APE footer is not at the end of the file but 128 bytes before it, so
  // recognising one kind of tag alone isn't enough.
  Bytes ape = cbr;
  ape.insert(ape.end(), apeTag.begin(), apeTag.end());
  append(ape, "TAG");
  ape.resize(ape.size() + 125, ' ');

  Bytes zeros = cbr;
  zeros.resize(zeros.size() + 300, 0);

  Bytes garbage = cbr;
  append(garbage, "not an mp3 frame at all, a download cut and glued");

  auto frames = frameStarts(cbr);
  // Guards the indexing below, which uses frames[1], the middle frame and the last one.
  ASSERT_GT(frames.size(), 10u);

  Bytes brokenHeader = cbr;  // a frame in the middle loses its sync
  // Clears the 0xFF that opens the header and leaves the file size alone. The expected answer is
  // no length at all, not the length up to the break.
  brokenHeader[frames[frames.size() / 2]] = 0;

  // Cut just before the last frame: every frame left is whole, but the Info frame
  // counts one more.
  Bytes lastFrameGone(cbr.begin(), cbr.begin() + frames.back());

  // An Info frame from an encoder that writes no LAME tag: nothing to trim.
  Bytes noLameTag = cbr;
  auto lame = std::search(noLameTag.begin(), noLameTag.end(), kLame, kLame + 4);
  // Passes only if the tag lies in the first frame. It also catches a failed search, which returns
  // end(), before fill_n could write past the buffer.
  ASSERT_LT(lame - noLameTag.begin(), frames[1]);
  // The Info frame and its frame count stay, so the length is again 21 * 1152 / 44100 s = 548,571
  // microseconds, as for the file without an Info frame.
  std::fill_n(lame, 4, 'x');

  // The cases point at the buffers above instead of copying them, so those buffers must stay alive
  // and unchanged until the loop ends.
  struct Case {
    const char* name;
    const Bytes* bytes;
    std::optional<Micros> length;
  } cases[] = {
      {"ID3v1 tag", &id3v1, 500'000},
      {"APE and ID3v1 tags", &ape, 500'000},
      {"zero padding", &zeros, 500'000},
      {"garbage", &garbage, std::nullopt},
      {"broken frame header", &brokenHeader, std::nullopt},
      {"last frame gone", &lastFrameGone, std::nullopt},
      {"no LAME tag", &noLameTag, 548'571},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(lengthOf(*c.bytes), c.length);
  }
}

// A WAV file built chunk by chunk.
struct Wav {
  // The defaults describe 16-bit mono PCM at 8000 Hz. One sample takes 2 bytes, so data(8000) is
  // 4000 samples, or half a second.
  std::uint16_t format = 1, channels = 1, blockAlign = 2, bits = 16;
  std::uint32_t rate = 8000;
  // Finished chunks in the order of the calls, each with its id, size and padding; bytes() adds
  // only the RIFF header.
  Bytes chunks;

  // Four of the parameters share one type, so swapped arguments still compile; the order is
  // format, channels, block size, bits, then rate.
  static Wav of(std::uint16_t format, std::uint16_t channels, std::uint16_t blockAlign,
                std::uint16_t bits, std::uint32_t rate) {
    Wav w;
    w.format = format;
    w.channels = channels;
    w.blockAlign = blockAlign;
    w.bits = bits;
    w.rate = rate;
    return w;
  }
  // Writes 16 bytes for plain formats and 40 for 0xFFFE, the extensible format. subFormat goes
  // unused unless the format is extensible.
  Wav& fmt(std::uint16_t subFormat = 0) {
    bool extensible = format == 0xFFFE;
    chunk("fmt ", [&](Bytes& b) {
      appendLe(b, format, 2);
      appendLe(b, channels, 2);
      appendLe(b, rate, 4);
      appendLe(b, rate * blockAlign, 4);
      appendLe(b, blockAlign, 2);
      appendLe(b, bits, 2);
      if (extensible) {
        // 22 is the size of what follows: valid bits 2, channel mask 4, sub-format 2 and 14 filler
        // bytes.
        appendLe(b, 22, 2);
        appendLe(b, bits, 2);
        appendLe(b, 0, 4);
        appendLe(b, subFormat, 2);
        b.resize(b.size() + 14, 0);
      }
    });
    return *this;
  }
  // `bytes` is the payload size, not a sample count; for PCM the samples per channel are bytes /
  // blockAlign.
  Wav& data(std::uint32_t bytes) {
    return chunk("data", [&](Bytes& b) { b.resize(b.size() + bytes, 0); });
  }
  Wav& fact(std::uint32_t samples) {
    return chunk("fact", [&](Bytes& b) { appendLe(b, samples, 4); });
  }
  /// An odd-sized chunk the reader must step over, padding byte included.
  Wav& list() {
    return chunk("LIST", [](Bytes& b) {
      // 8 + 4 + 3 = 15 bytes, so chunk() stores the size 15 and adds a sixteenth byte.
      append(b, "INFOISFT");
      appendLe(b, 3, 4);
      append(b, "Gol");
    });
  }
  template <class F>
  Wav& chunk(const char* id, F body) {
    // The body fills a buffer of its own first, because its size has to be written ahead of it.
    Bytes b;
    body(b);
    append(chunks, id);
    appendLe(chunks, std::uint32_t(b.size()), 4);
    chunks.insert(chunks.end(), b.begin(), b.end());
    // The padding byte keeps the next chunk at an even offset and is not counted in the size just
    // written.
    if (b.size() % 2) chunks.push_back(0);
    return *this;
  }
  Bytes bytes() const {
    Bytes out;
    append(out, "RIFF");
    // The RIFF size leaves out its own first 8 bytes but includes the 4 of "WAVE".
    appendLe(out, std::uint32_t(chunks.size() + 4), 4);
    append(out, "WAVE");
    out.insert(out.end(), chunks.begin(), chunks.end());
    return out;
  }
};

TEST(SoundLength, ReadsWavHeaders) {
  // The builder methods change the object they are called on. adpcm serves two cases, so each
  // takes a copy with Wav(adpcm) and starts with no chunks.
  Wav stereo = Wav::of(1, 2, 4, 16, 44100);
  Wav floats = Wav::of(3, 1, 4, 32, 48000);
  Wav extensible = Wav::of(0xFFFE, 2, 4, 16, 22050);
  Wav adpcm = Wav::of(2, 1, 256, 4, 8000);
  Wav noChannels = Wav::of(1, 0, 2, 16, 8000);

  Bytes cut = Wav{}.fmt().data(8000).bytes();
  // The data chunk still announces 8000 bytes while 7999 are there; one missing byte is enough for
  // no length.
  cut.resize(cut.size() - 1);

  // PCM and float lengths come from data size, block size and rate: 17,640 bytes / 4 = 4410
  // samples at 44,100 Hz is 100 ms. ADPCM packs many samples into a block, so its length needs the
  // fact chunk: 4000 / 8000 Hz is 500 ms.
  struct Case {
    const char* name;
    Bytes bytes;
    std::optional<Micros> length;
  } cases[] = {
      {"mono PCM", Wav{}.fmt().data(8000).bytes(), 500'000},
      {"stereo PCM after an odd chunk", stereo.list().fmt().data(4 * 4410).bytes(), 100'000},
      {"float", floats.fmt().data(4 * 12000).bytes(), 250'000},
      {"extensible PCM", extensible.fmt(1).data(4 * 2205).bytes(), 100'000},
      {"ADPCM by its fact chunk", Wav(adpcm).fmt().fact(4000).data(2048).bytes(), 500'000},
      {"ADPCM without fact chunk", Wav(adpcm).fmt().data(2048).bytes(), std::nullopt},
      {"data cut short", cut, std::nullopt},
      {"no data", Wav{}.fmt().list().bytes(), std::nullopt},
      {"no format", Wav{}.data(8000).bytes(), std::nullopt},
      {"no channels", noChannels.fmt().data(8000).bytes(), std::nullopt},
      {"no samples", Wav{}.fmt().data(0).bytes(), std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(lengthOf(c.bytes), c.length);
  }
}

}  // namespace
}  // namespace platform

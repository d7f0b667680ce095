// soundgen: makes the game's sounds as WAV files and checks their MP3 encodings.
//
//   soundgen render OUTDIR [NAME...]      all sounds (or the named ones) into OUTDIR/NAME.wav
//   soundgen check [--loop] ORIG DECODED   compares an MP3, decoded back to WAV, with its
//                                          source; fails if it misses the loudness targets
//   soundgen scale [--loop] ORIG DECODED   the factor for lame --scale that makes up for the
//                                          loudness the encoding lost
//   soundgen names                         the sound names, one a line, "loop" after a loop
//   soundgen selftest                      checks the loudness meter against known values
//
// tools/gen-sounds runs it and encodes the results to MP3.

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <stdexcept>
#include <string>

#include "loudness.h"
#include "sounds.h"
#include "wav.h"

namespace soundgen {

// Every sound is brought to the same loudness so none startles next to another. The peak is
// kept lower than the game needs because MP3 encoding adds a few tenths of a dB of overshoot.
constexpr double kTargetLufs = -16.0;
constexpr double kCeilingDbtp = -2.0;

const std::vector<SoundEntry>& allSounds() {
  static const std::vector<SoundEntry> sounds = {
      {"trilha", makeTrilha, true},
      {"apitoFinal", makeApitoFinal, false},
      {"somErro", makeSomErro, false},
      {"bola", makeBola, false},
      {"somTorcida_acerto", makeTorcidaAcerto, false},
      {"somTorcida_erro", makeTorcidaErro, false},
  };
  return sounds;
}

namespace {

// The dither of each file has its own fixed seed, taken from its name.
std::uint64_t seedOf(const std::string& name) {
  std::uint64_t h = 1469598103934665603ull;  // FNV-1a
  for (char c : name) h = (h ^ static_cast<unsigned char>(c)) * 1099511628211ull;
  return h;
}

int render(const std::string& dir, const std::vector<std::string>& names) {
  for (const std::string& name : names) {
    auto known = [&](const SoundEntry& s) { return s.name == name; };
    if (std::none_of(allSounds().begin(), allSounds().end(), known)) {
      std::fprintf(stderr, "soundgen: no sound is called %s\n", name.c_str());
      return 2;
    }
  }
  std::printf("%-18s %8s %8s %8s %9s\n", "rendered", "seconds", "LUFS", "dBTP", "limited");
  for (const SoundEntry& s : allSounds()) {
    if (!names.empty() && std::find(names.begin(), names.end(), s.name) == names.end()) continue;
    Buffer buf = s.make();
    NormaliseResult r = normalise(buf, kTargetLufs, kCeilingDbtp, s.loops);
    writeWav(dir + "/" + s.name + ".wav", buf, seedOf(s.name));
    std::printf("%-18s %8.3f %8.2f %8.2f %6.2f dB\n", s.name.c_str(),
                static_cast<double>(buf.size()) / kRate, r.loudness, r.truePeakDb, r.limitedDb);
  }
  return 0;
}

// The game's limits for a finished file; the encoder may move the level a little.
constexpr double kMaxTruePeakDbtp = -1.0;
constexpr double kLoudnessTolerance = 0.5;
constexpr double kMaxEdgeLossDb = 6.0;

const char* baseName(const std::string& path) {
  const char* slash = std::strrchr(path.c_str(), '/');
  return slash ? slash + 1 : path.c_str();
}

int check(const std::string& originalPath, const std::string& decodedPath, bool loop) {
  int rate = 0;
  Buffer original = readWav(originalPath, rate);
  Buffer decoded = readWav(decodedPath, rate);
  if (rate != kRate) throw std::runtime_error(decodedPath + ": sample rate is not 44100 Hz");
  double lufs = integratedLoudness(decoded, loop);
  double peak = gainToDb(truePeak(decoded, loop));
  EncodingCheck e = compareEncoded(original, decoded);
  std::string label = baseName(originalPath);
  label = label.substr(0, label.rfind('.'));
  std::printf("%-18s %d ch %7.3f s %7.2f LUFS %6.2f dBTP", label.c_str(), decoded.channels(),
              static_cast<double>(decoded.size()) / kRate, lufs, peak);
  if (e.sameLength) {
    std::printf("   SNR %4.1f dB (first 50 ms %4.1f, last %4.1f)\n", e.overallDb, e.startDb,
                e.endDb);
  } else {
    std::printf("   length changed: %zu samples, was %zu\n", decoded.size(), original.size());
  }
  bool ok = peak <= kMaxTruePeakDbtp && std::abs(lufs - kTargetLufs) <= kLoudnessTolerance;
  // A loop must come back whole: the same length (no gap at the seam) and its edges coded
  // about as cleanly as the rest.
  if (loop) {
    ok = ok && e.sameLength && std::min(e.startDb, e.endDb) > e.overallDb - kMaxEdgeLossDb;
  }
  if (!ok) std::fprintf(stderr, "soundgen: %s misses its targets\n", label.c_str());
  return ok ? 0 : 1;
}

// MP3 quantisation rounds towards zero and takes a few tenths of a dB away; a second encoding
// with the input scaled by this factor comes out at the target.
int scale(const std::string& originalPath, const std::string& decodedPath, bool loop) {
  int rate = 0;
  Buffer original = readWav(originalPath, rate);
  Buffer decoded = readWav(decodedPath, rate);
  double lost = integratedLoudness(original, loop) - integratedLoudness(decoded, loop);
  std::printf("%.5f\n", dbToGain(std::clamp(lost, -1.0, 1.0)));
  return 0;
}

int usage() {
  std::fprintf(stderr,
               "usage: soundgen render OUTDIR [NAME...]\n"
               "       soundgen check [--loop] ORIGINAL.wav DECODED.wav\n"
               "       soundgen scale [--loop] ORIGINAL.wav DECODED.wav\n"
               "       soundgen names\n"
               "       soundgen selftest\n");
  return 2;
}

}  // namespace

}  // namespace soundgen

int main(int argc, char** argv) {
  using namespace soundgen;
  std::vector<std::string> args(argv + 1, argv + argc);
  try {
    if (args.size() >= 2 && args[0] == "render") {
      return render(args[1], std::vector<std::string>(args.begin() + 2, args.end()));
    }
    if (args.size() >= 3 && (args[0] == "check" || args[0] == "scale")) {
      bool loop = args[1] == "--loop";
      if (args.size() != (loop ? 4u : 3u)) return usage();
      auto run = args[0] == "check" ? check : scale;
      return run(args[args.size() - 2], args.back(), loop);
    }
    if (args.size() == 1 && args[0] == "selftest") return runSelfTest();
    if (args.size() == 1 && args[0] == "names") {
      for (const SoundEntry& s : allSounds()) {
        std::printf("%s%s\n", s.name.c_str(), s.loops ? " loop" : "");
      }
      return 0;
    }
  } catch (const std::exception& e) {
    std::fprintf(stderr, "soundgen: %s\n", e.what());
    return 1;
  }
  return usage();
}

// Checks of the loudness and peak measurements against values known from BS.1770 and its
// usual test signals. gen-sounds runs them first: a sound levelled by a broken meter would
// look fine in every other check.

#include <cstdio>
#include <functional>
#include <string>

#include "loudness.h"

namespace soundgen {

namespace {

Buffer sine(double seconds, double hz, double dbfs, bool stereo, double phase = 0.0) {
  Buffer b = stereo ? Buffer::stereo(samples(seconds)) : Buffer::mono(samples(seconds));
  double a = dbToGain(dbfs);
  for (std::size_t i = 0; i < b.size(); ++i) {
    double s = a * std::sin(kTwoPi * hz * static_cast<double>(i) / kRate + phase);
    b.left[i] = s;
    if (stereo) b.right[i] = s;
  }
  return b;
}

struct Case {
  const char* what;
  std::function<double()> measure;
  double expected;
  double tolerance;
};

}  // namespace

int runSelfTest() {
  KWeighting k48 = KWeighting::forRate(48000);
  const Case cases[] = {
      // The two filters at 48 kHz, against the coefficients printed in the standard.
      {"shelf b0 at 48 kHz", [&] { return k48.shelf.b0(); }, 1.53512485958697, 1e-9},
      {"shelf b1 at 48 kHz", [&] { return k48.shelf.b1(); }, -2.69169618940638, 1e-9},
      {"shelf b2 at 48 kHz", [&] { return k48.shelf.b2(); }, 1.19839281085285, 1e-9},
      {"shelf a1 at 48 kHz", [&] { return k48.shelf.a1(); }, -1.69065929318241, 1e-9},
      {"shelf a2 at 48 kHz", [&] { return k48.shelf.a2(); }, 0.73248077421585, 1e-9},
      {"high pass a1 at 48 kHz", [&] { return k48.highPass.a1(); }, -1.99004745483398, 1e-9},
      {"high pass a2 at 48 kHz", [&] { return k48.highPass.a2(); }, 0.99007225036621, 1e-9},
      // 1 kHz at -23 dBFS in both channels reads -23 LUFS.
      {"stereo 1 kHz at -23 dBFS", [] { return integratedLoudness(sine(20, 1000, -23, true)); },
       -23.0, 0.05},
      // Mono plays on both speakers, so it reads the same as that stereo signal.
      {"mono 1 kHz at -23 dBFS", [] { return integratedLoudness(sine(20, 1000, -23, false)); },
       -23.0, 0.05},
      // Quiet passages 13 dB down fall under the relative gate and do not count.
      {"gated -36/-23/-36 dBFS",
       [] {
         Buffer b = sine(80, 1000, -23, true);
         double quiet = dbToGain(-13);
         for (std::size_t i = 0; i < b.size(); ++i) {
           if (i < samples(10) || i >= samples(70)) {
             b.left[i] *= quiet;
             b.right[i] *= quiet;
           }
         }
         return integratedLoudness(b);
       },
       -23.0, 0.1},
      // Shorter than one block: measured as one block over the whole sound.
      {"0.2 s of 1 kHz at -20 dBFS", [] { return integratedLoudness(sine(0.2, 1000, -20, true)); },
       -20.0, 0.05},
      // A sine at a quarter of the sample rate, sampled 45 degrees off its crests: every
      // sample is at -3 dBFS, the wave itself reaches 0 dBFS between them.
      {"true peak between samples",
       [] { return gainToDb(truePeak(sine(0.1, kRate / 4.0, 0, false, kPi / 4))); }, 0.05, 0.1},
      // The limiter holds a loud loop under its ceiling at the loudness asked for.
      {"limited loop true peak",
       [] {
         Buffer b = sine(2, 55, -6, true);
         for (std::size_t i = 0; i < b.size(); i += samples(0.25)) b.left[i] = b.right[i] = 0.9;
         normalise(b, -6.0, -3.0, true);
         return gainToDb(truePeak(b, true));
       },
       -3.05, 0.06},
  };

  int failed = 0;
  for (const Case& c : cases) {
    double got = c.measure();
    if (std::abs(got - c.expected) > c.tolerance) {
      std::fprintf(stderr, "soundgen selftest: %s: got %.6g, expected %.6g\n", c.what, got,
                   c.expected);
      ++failed;
    }
  }
  return failed == 0 ? 0 : 1;
}

}  // namespace soundgen

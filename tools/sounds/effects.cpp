// The five effects: whistle, miss, kick and the two crowds. All mono.

#include <functional>

#include "sounds.h"

namespace soundgen {

namespace {

// ---- whistle -----------------------------------------------------------------------------

// One blast of a pea whistle. The pea spinning in the chamber swaps the tone between two
// pitches about 30 times a second and chokes the air at each swap; the breath hisses
// through it all.
void whistleBlast(Buffer& out, double start, double length, double pitch, Rng& rng) {
  const double release = 0.045;
  std::size_t first = samples(start);
  std::size_t n = samples(length + 4 * release);
  Wander rate(rng, 6);
  Wander pressureDrift(rng, 9);
  Biquad breath = Biquad::bandPass(pitch, 3.0);
  Biquad hiss = Biquad::highPass(1800, 0.7);
  Biquad hissTop = Biquad::lowPass(8000, 0.7);
  double phase = 0;
  double trill = rng.uniform() * kTwoPi;
  for (std::size_t i = 0; i < n && first + i < out.size(); ++i) {
    double t = static_cast<double>(i) / kRate;
    // Breath pressure: a firm attack with a little overshoot, then a quick stop.
    double pressure = smoothStep(t / 0.014) * (1.0 + 0.12 * std::exp(-t / 0.05));
    if (t > length) pressure *= std::exp(-(t - length) / release);
    pressure *= 1.0 + 0.04 * pressureDrift.next();

    trill += kTwoPi * 31.0 * (1.0 + 0.15 * rate.next()) / kRate;
    double swap = std::tanh(3.0 * std::sin(trill));  // -1 / +1 with quick changes
    double choke = 0.5 + 0.5 * std::abs(swap);

    // The pitch climbs as the pressure builds and sags as it falls.
    double f = pitch * (0.9 + 0.1 * std::min(1.0, pressure)) * (1.0 + 0.055 * swap);
    phase += f / kRate;
    phase -= std::floor(phase);
    double tone = std::sin(kTwoPi * phase) + 0.1 * std::sin(2 * kTwoPi * phase) +
                  0.03 * std::sin(3 * kTwoPi * phase);
    double noise = rng.bipolar();
    double airy = hissTop.process(hiss.process(noise));
    double air = 0.9 * breath.process(noise) + 0.12 * airy;
    double chiff = 0.25 * std::exp(-t / 0.012) * airy;
    double s = pressure * (choke * (0.5 * tone + 0.32 * air) + 0.08 * air) + chiff;
    out.left[first + i] += s * tailGain(i, n, samples(0.02));
  }
}

// ---- crowd -------------------------------------------------------------------------------

struct Vowel {
  double f1, f2, f3;
};

constexpr Vowel kA{760, 1250, 2550};
constexpr Vowel kO{480, 880, 2500};
constexpr Vowel kE{500, 1850, 2550};
constexpr Vowel kU{360, 760, 2400};

Vowel mixVowels(const Vowel& a, const Vowel& b, double x) {
  return {a.f1 + (b.f1 - a.f1) * x, a.f2 + (b.f2 - a.f2) * x, a.f3 + (b.f3 - a.f3) * x};
}

// How one voice of the crowd moves: when it joins and leaves, and its pitch over time.
struct VoicePlan {
  double start = 0;
  double attack = 0.1;
  double stop = 1;  // when it starts to fade
  double release = 0.3;
  double f0 = 200;
  double level = 1;
  Vowel from{}, to{};    // the vowel glides from one to the other over the voice
  double scale = 1;      // formant scale: larger for women and children
  double flutter = 0.2;  // how much the loudness wavers, as a shout's syllables do
  std::function<double(double t, double age)> pitch;  // ratio to f0 at time t
};

// A shouting voice: a bright buzz through three formant resonances, its pitch jittering.
void addVoice(Buffer& out, const VoicePlan& v, Rng& rng) {
  std::size_t first = samples(v.start);
  std::size_t n = samples(v.stop - v.start + 4 * v.release);
  Saw saw(rng.uniform());
  Wander jitter(rng, 12);
  Wander drift(rng, 1.5);
  Wander syllables(rng, rng.range(3.0, 6.0));
  Biquad f1, f2, f3;
  const double vibRate = rng.range(4.5, 6.5);
  const double vibDepth = rng.range(0.004, 0.012);
  double vib = rng.uniform() * kTwoPi;
  double length = v.stop - v.start + 4 * v.release;
  for (std::size_t i = 0; i < n && first + i < out.size(); ++i) {
    double age = static_cast<double>(i) / kRate;
    double t = v.start + age;
    if (i % 32 == 0) {
      Vowel w = mixVowels(v.from, v.to, std::clamp(age / length, 0.0, 1.0));
      f1.setBandPass(w.f1 * v.scale, w.f1 * v.scale / 90.0);
      f2.setBandPass(w.f2 * v.scale, w.f2 * v.scale / 120.0);
      f3.setBandPass(w.f3 * v.scale, w.f3 * v.scale / 170.0);
    }
    vib += kTwoPi * vibRate / kRate;
    double f = v.f0 * v.pitch(t, age) *
               (1.0 + 0.012 * jitter.next() + 0.02 * drift.next() + vibDepth * std::sin(vib));
    double src = saw.next(f) + 0.35 * rng.bipolar();
    double env = smoothStep(age / v.attack) * (1.0 + v.flutter * syllables.next());
    if (t > v.stop) env *= std::exp(-(t - v.stop) / v.release);
    double s = f1.process(src) + 0.7 * f2.process(src) + 0.35 * f3.process(src);
    out.left[first + i] += v.level * env * s * tailGain(i, n, samples(0.05));
  }
}

enum class Kind { kMan, kWoman, kChild };

// Picks who the voice is: pitch and formant scale.
void pickPerson(VoicePlan& v, Rng& rng, double shout) {
  double r = rng.uniform();
  Kind kind = r < 0.5 ? Kind::kMan : r < 0.82 ? Kind::kWoman : Kind::kChild;
  switch (kind) {
    case Kind::kMan:
      v.f0 = rng.range(110, 170) * shout;
      v.scale = rng.range(0.95, 1.05);
      break;
    case Kind::kWoman:
      v.f0 = rng.range(190, 270) * shout;
      v.scale = rng.range(1.1, 1.2);
      break;
    case Kind::kChild:
      v.f0 = rng.range(250, 340) * shout;
      v.scale = rng.range(1.25, 1.35);
      break;
  }
}

// The murmur under the voices: noise in the voice band with a slowly breathing level.
void addRoar(Buffer& out, const std::function<double(double)>& level,
             const std::function<double(double)>& brightness, Rng& rng) {
  Biquad body = Biquad::bandPass(700, 0.6);
  Biquad top;
  Wander swell(rng, 4);
  for (std::size_t i = 0; i < out.size(); ++i) {
    double t = static_cast<double>(i) / kRate;
    if (i % 32 == 0) top.setLowPass(brightness(t), 0.7);
    double s = top.process(body.process(rng.bipolar()));
    out.left[i] += level(t) * (1.0 + 0.25 * swell.next()) * s;
  }
}

void addClap(Buffer& out, double at, double level, Rng& rng) {
  std::size_t first = samples(at);
  Biquad band = Biquad::bandPass(rng.range(1000, 1800), 1.4);
  for (std::size_t i = 0; i < samples(0.06) && first + i < out.size(); ++i) {
    double t = static_cast<double>(i) / kRate;
    double s = std::exp(-t / 0.009) * band.process(rng.bipolar());
    out.left[first + i] += level * s * tailGain(i, samples(0.06), samples(0.01));
  }
}

// A finger whistle from the stands: a pure tone that swoops up and falls away.
void addFanWhistle(Buffer& out, double at, double length, double hz, double level, Rng& rng) {
  std::size_t first = samples(at);
  double phase = 0;
  Wander wobble(rng, 8);
  for (std::size_t i = 0; i < samples(length) && first + i < out.size(); ++i) {
    double t = static_cast<double>(i) / kRate;
    double x = t / length;
    double f = hz * (0.8 + 0.25 * smoothStep(x / 0.3) - 0.12 * smoothStep((x - 0.6) / 0.4)) *
               (1.0 + 0.006 * wobble.next());
    phase += f / kRate;
    double env = smoothStep(x / 0.15) * smoothStep((1.0 - x) / 0.3);
    out.left[first + i] += level * env * std::sin(kTwoPi * phase);
  }
}

}  // namespace

Buffer makeApitoFinal() {
  Rng rng(0xA9170);
  Buffer out = Buffer::mono(samples(2.45));
  whistleBlast(out, 0.03, 0.22, 2950, rng);
  whistleBlast(out, 0.40, 0.22, 2950, rng);
  whistleBlast(out, 0.77, 1.30, 3000, rng);
  // A little of the open pitch around it.
  addReverb(out, Reverb(0.7, 6000, 1.3, 0.02), 0.18);
  fadeEdges(out, 0.002, 0.1);
  return out;
}

Buffer makeSomErro() {
  // The stopwatch rings: a clapper between two small bells, quick and light, then a soft
  // "uh-oh" falling a minor third, each note scooping in like a voice, the second one
  // sagging as it fades.
  Rng rng(0x5E440);
  constexpr double kRing = 0.44;
  Buffer out = Buffer::mono(samples(kRing + 0.6));
  const double bells[] = {midiToHz(88), midiToHz(91)};
  // Bell partials: the hum, the prime and two bright ones, each dying sooner.
  const double partials[][3] = {{1.0, 1.0, 0.05}, {2.32, 0.45, 0.035}, {4.25, 0.22, 0.02}};
  int strike = 0;
  for (double at = 0; at < kRing - 0.04; at += 0.052, ++strike) {
    const double hz = bells[strike % 2] * centsToRatio(rng.range(-6, 6));
    const double level = 0.8 + 0.2 * rng.uniform();
    const double fade = 1.0 - smoothStep((at - (kRing - 0.16)) / 0.14);
    std::size_t first = samples(at);
    std::size_t n = samples(0.16);
    for (std::size_t i = 0; i < n && first + i < out.size(); ++i) {
      double t = static_cast<double>(i) / kRate;
      double s = 0;
      for (const auto& p : partials)
        s += p[1] * std::exp(-t / p[2]) * std::sin(kTwoPi * hz * p[0] * t);
      out.left[first + i] += 0.5 * level * fade * s * smoothStep(t / 0.002);
    }
  }
  struct Part {
    double start, length, hz, level;
  };
  const Part parts[] = {{kRing, 0.15, midiToHz(69), 0.9}, {kRing + 0.19, 0.3, midiToHz(66), 1.0}};
  for (const Part& p : parts) {
    double phase = 0;
    std::size_t first = samples(p.start);
    std::size_t n = samples(p.length + 0.12);
    const bool second = p.start > kRing;
    for (std::size_t i = 0; i < n && first + i < out.size(); ++i) {
      double t = static_cast<double>(i) / kRate;
      double x = t / p.length;
      double cents = -45.0 * std::exp(-t / 0.025) - (second ? 70.0 * smoothStep(x) : 0.0);
      cents += 8.0 * std::sin(kTwoPi * 5.0 * t) * smoothStep(x * 2.0 - 0.4);
      phase += p.hz * centsToRatio(cents) / kRate;
      phase -= std::floor(phase);
      double s = std::sin(kTwoPi * phase) + 0.22 * std::sin(2 * kTwoPi * phase) +
                 0.07 * std::sin(3 * kTwoPi * phase);
      double env = smoothStep(t / 0.02);
      if (second) env *= std::exp(-t / 0.22);
      env *= 1.0 - smoothStep((t - p.length) / 0.06);
      out.left[first + i] += p.level * env * s * tailGain(i, n, samples(0.02));
    }
  }
  addReverb(out, Reverb(0.5, 4000, 0.8, 0.01), 0.15);
  fadeEdges(out, 0.0, 0.03);
  return out;
}

Buffer makeBola() {
  // Boot on ball: a deep thump whose pitch drops at once, the shell of the ball knocking
  // in the mids (so small speakers hear it too), and the slap of leather at contact.
  Rng rng(0xB01A);
  Buffer out = Buffer::mono(samples(0.3));
  Biquad slap = Biquad::bandPass(1900, 0.8);
  double phase = 0;
  for (std::size_t i = 0; i < out.size(); ++i) {
    double t = static_cast<double>(i) / kRate;
    double f = 58.0 + 120.0 * std::exp(-t / 0.022);
    phase += f / kRate;
    double thump = std::tanh(1.8 * std::sin(kTwoPi * phase)) * std::exp(-t / 0.065);
    double shell = std::sin(kTwoPi * 310 * t) * std::exp(-t / 0.022) +
                   0.5 * std::sin(kTwoPi * 520 * t) * std::exp(-t / 0.012);
    double contact = slap.process(rng.bipolar()) * std::exp(-t / 0.005);
    out.left[i] = smoothStep(t / 0.0015) * (0.9 * thump + 0.35 * shell + 0.5 * contact);
  }
  fadeEdges(out, 0.0, 0.04);
  return out;
}

Buffer makeTorcidaAcerto() {
  // A goal: voices join within half a second, shouting "o", "a" and "ê", some swooping
  // "uhuu"; claps thicken and a few fans whistle. It all swells, holds, and dies away.
  Rng rng(0x6011);
  const double length = 3.0;
  Buffer out = Buffer::mono(samples(length));
  auto swell = [](double t) { return smoothStep(t / 0.8) * (1.0 - smoothStep((t - 1.55) / 1.35)); };
  for (int k = 0; k < 140; ++k) {
    VoicePlan v;
    pickPerson(v, rng, 1.35);
    double r = rng.uniform();
    v.from = v.to = r < 0.4 ? kO : r < 0.75 ? kA : kE;
    v.start = 0.6 * std::pow(rng.uniform(), 1.4);
    v.attack = rng.range(0.08, 0.25);
    v.stop = rng.range(1.3, 2.3);
    v.release = rng.range(0.25, 0.6);
    v.level = rng.range(0.5, 1.0);
    v.flutter = 0.3;
    bool swoop = rng.uniform() < 0.3;
    double swoopRate = rng.range(1.5, 2.5);
    v.pitch = [swoop, swoopRate, stop = v.stop](double t, double age) {
      double semis = -4.0 * std::exp(-age / 0.08) + 1.0 * std::min(1.0, age / 1.5);
      if (swoop) semis += 2.0 * std::sin(kTwoPi * swoopRate * age);
      if (t > stop) semis -= 3.0 * std::min(1.0, (t - stop) / 0.4);
      return std::pow(2.0, semis / 12.0);
    };
    addVoice(out, v, rng);
  }
  out.scale(0.1);
  auto roarLevel = [&](double t) { return 0.5 * swell(t); };
  auto roarBrightness = [](double) { return 3500.0; };
  addRoar(out, roarLevel, roarBrightness, rng);
  for (int k = 0; k < 160; ++k) {
    double at = rng.range(0.15, 2.7);
    if (rng.uniform() < swell(at)) addClap(out, at, rng.range(0.15, 0.4), rng);
  }
  addFanWhistle(out, 0.45, 0.55, 2400, 0.05, rng);
  addFanWhistle(out, 1.05, 0.45, 2750, 0.04, rng);
  // Voices and claps alone start and stop too squarely: the swell shapes the whole.
  for (std::size_t i = 0; i < out.size(); ++i) {
    out.left[i] *= 0.25 + 0.75 * swell(static_cast<double>(i) / kRate);
  }
  addReverb(out, Reverb(1.6, 4500, 1.5, 0.03), 0.3);
  fadeEdges(out, 0.01, 0.35);
  return out;
}

Buffer makeTorcidaErro() {
  // A miss: the whole crowd goes "ohhh" together, starting high and sinking, the vowel
  // closing towards "u" as the breath runs out.
  Rng rng(0xE4404);
  const double length = 2.0;
  Buffer out = Buffer::mono(samples(length));
  for (int k = 0; k < 110; ++k) {
    VoicePlan v;
    pickPerson(v, rng, 1.15);
    v.from = kO;
    v.to = kU;
    v.start = rng.range(0.0, 0.12);
    v.attack = rng.range(0.07, 0.18);
    v.stop = rng.range(1.1, 1.6);
    v.release = rng.range(0.2, 0.35);
    v.level = rng.range(0.5, 1.0);
    v.flutter = 0.12;
    double fall = rng.range(5.0, 8.0);
    v.pitch = [fall](double, double age) {
      double x = std::min(1.0, age / 1.7);
      return std::pow(2.0, (3.0 - fall * std::pow(x, 1.3)) / 12.0);
    };
    addVoice(out, v, rng);
  }
  out.scale(0.1);
  // The murmur darkens as the groan sinks.
  auto roarLevel = [](double t) { return 0.35 * smoothStep(t / 0.15) * std::exp(-t / 0.7); };
  auto roarBrightness = [](double t) { return 2200.0 - 1400.0 * std::min(1.0, t / 1.6); };
  addRoar(out, roarLevel, roarBrightness, rng);
  addReverb(out, Reverb(1.6, 4500, 1.5, 0.03), 0.3);
  fadeEdges(out, 0.01, 0.3);
  return out;
}

}  // namespace soundgen

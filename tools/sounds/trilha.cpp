// The soundtrack: sixteen bars of samba in C major at 126 beats a minute (about 30 s).
//
// Form: A (the hook, a rising arpeggio repeated a step apart), A', B (repeated notes over
// F, C, D7, G7) and A again, ending on a G7 that leads back to the first bar. Melody on a
// breathy flute-like lead, a marimba doubling it from the second A, a cavaquinho strumming
// the chords, a round bass on the surdo's rhythm, and the percussion: surdo, tamborim,
// ganzá, agogô (from B) and cuíca calls at the ends of phrases.
//
// Every note is written into buffers one period long, wrapping past the end to the start,
// so the tails of the last bar sound over the first: the file loops without a seam.

#include <algorithm>
#include <array>
#include <cctype>
#include <sstream>
#include <stdexcept>
#include <string>

#include "loudness.h"
#include "sounds.h"

namespace soundgen {

namespace {

constexpr int kBars = 16;
constexpr int kStepsPerBar = 16;  // sixteenth notes
constexpr long kStep = 5250;      // samples per sixteenth at 126 bpm
constexpr long kPeriod = kBars * kStepsPerBar * kStep;
constexpr double kStepSeconds = static_cast<double>(kStep) / kRate;

// The melody, one bar per line: note:length in sixteenths, "-" a rest.
constexpr std::array<const char*, kBars> kMelody = {
    "G4:2 C5:2 E5:3 D5:1 C5:2 E5:1 G5:5",    // C    the hook
    "A4:2 C#5:2 E5:3 D5:1 C#5:2 E5:1 G5:5",  // A7   the hook a step up
    "A4:2 D5:2 F5:3 E5:1 D5:2 F5:1 A5:5",    // Dm   and again
    "F5:2 E5:1 D5:3 B4:2 G4:6 -:2",          // G7   the answer
    "G4:2 C5:2 E5:3 D5:1 C5:2 E5:1 G5:5",    // C
    "A4:2 C#5:2 E5:3 D5:1 C#5:2 E5:1 G5:5",  // A7
    "A4:2 D5:2 F5:3 E5:1 D5:2 B4:1 D5:5",    // Dm G7
    "C5:8 -:4 E5:2 G5:2",                    // C C7 lifts into B
    "A5:3 A5:3 A5:2 G5:2 F5:1 A5:5",         // F
    "G5:3 G5:3 G5:2 E5:2 C5:1 E5:5",         // C
    "F#5:3 F#5:3 F#5:2 E5:2 D5:1 F#5:5",     // D7
    "G5:2 F5:1 D5:3 B4:2 G4:6 -:2",          // G7
    "G4:2 C5:2 E5:3 D5:1 C5:2 E5:1 G5:5",    // C
    "A4:2 C#5:2 E5:3 D5:1 C#5:2 E5:1 G5:5",  // A7
    "A4:2 D5:2 F5:3 E5:1 D5:2 B4:1 D5:5",    // Dm G7
    "C5:6 -:10",                             // C G7 back to the top
};

// Two chords a bar (each half bar).
constexpr std::array<const char*, 2 * kBars> kChords = {
    "C", "C", "A7", "A7", "Dm", "Dm", "G7", "G7",  //
    "C", "C", "A7", "A7", "Dm", "G7", "C",  "C7",  //
    "F", "F", "C",  "C",  "D7", "D7", "G7", "G7",  //
    "C", "C", "A7", "A7", "Dm", "G7", "C",  "G7",
};

struct Chord {
  const char* name;
  int root;                    // bass root, MIDI
  std::array<int, 4> voicing;  // cavaquinho, low to high
};

constexpr std::array<Chord, 7> kChordTable = {{
    {"C", 48, {55, 60, 64, 67}},
    {"C7", 48, {55, 58, 60, 64}},
    {"A7", 45, {55, 61, 64, 69}},
    {"Dm", 50, {57, 62, 65, 69}},
    {"G7", 43, {55, 59, 62, 65}},
    {"F", 41, {57, 60, 65, 69}},
    {"D7", 50, {57, 60, 62, 66}},
}};

const Chord& chordAt(int halfBar) {
  std::string name = kChords[static_cast<std::size_t>(halfBar % (2 * kBars))];
  for (const Chord& c : kChordTable) {
    if (name == c.name) return c;
  }
  throw std::runtime_error("unknown chord " + name);
}

struct Note {
  int step;  // sixteenths from the start of the loop
  int length;
  int midi;
};

int parsePitch(const std::string& s) {
  static constexpr int kClass[7] = {9, 11, 0, 2, 4, 5, 7};  // A B C D E F G
  std::size_t i = 0;
  char letter = static_cast<char>(std::toupper(static_cast<unsigned char>(s.at(i++))));
  if (letter < 'A' || letter > 'G') throw std::runtime_error("bad note " + s);
  int pc = kClass[letter - 'A'];
  if (i < s.size() && s[i] == '#') {
    ++pc;
    ++i;
  } else if (i < s.size() && s[i] == 'b') {
    --pc;
    ++i;
  }
  int octave = std::stoi(s.substr(i));
  return 12 * (octave + 1) + pc;
}

std::vector<Note> parseMelody() {
  std::vector<Note> notes;
  for (int bar = 0; bar < kBars; ++bar) {
    std::istringstream in(kMelody[static_cast<std::size_t>(bar)]);
    std::string token;
    int step = 0;
    while (in >> token) {
      auto colon = token.find(':');
      int length = std::stoi(token.substr(colon + 1));
      std::string pitch = token.substr(0, colon);
      if (pitch != "-") notes.push_back({bar * kStepsPerBar + step, length, parsePitch(pitch)});
      step += length;
    }
    if (step != kStepsPerBar) {
      throw std::runtime_error("melody bar " + std::to_string(bar + 1) + " is not 16 sixteenths");
    }
  }
  return notes;
}

// Where a sixteenth falls: the second and fourth of each beat come a little late, which gives
// the sixteenths their samba lilt.
long stepTime(int step, Rng& rng, double jitterMs) {
  static constexpr double kLilt[4] = {0.0, 0.045, 0.0, 0.025};
  double t = step * kStep + kLilt[step % 4] * kStep + rng.gauss() * jitterMs * 0.001 * kRate;
  return std::lround(t);
}

// A stereo buffer one loop long, with a reverb send beside it; writes wrap around.
struct Track {
  Buffer dry = Buffer::stereo(kPeriod);
  Buffer send = Buffer::stereo(kPeriod);
  double sendLevel = 0.0;
  double pan = 0.0;
  double gain = 1.0;

  void add(long start, const std::vector<double>& sound, double level, double panOffset = 0.0) {
    double l, r;
    panGains(pan + panOffset, l, r);
    addStereo(start, sound, sound, level * l, level * r);
  }

  void addStereo(long start, const std::vector<double>& left, const std::vector<double>& right,
                 double gl, double gr) {
    for (std::size_t i = 0; i < left.size(); ++i) {
      auto at =
          static_cast<std::size_t>(((start + static_cast<long>(i)) % kPeriod + kPeriod) % kPeriod);
      double a = left[i] * gl * gain;
      double b = right[i] * gr * gain;
      dry.left[at] += a;
      dry.right[at] += b;
      send.left[at] += a * sendLevel;
      send.right[at] += b * sendLevel;
    }
  }
};

// ---- instruments -------------------------------------------------------------------------

// Breathy flute-like lead: a few harmonics, a small scoop into each note, vibrato that
// arrives late, a puff of breath at the attack.
std::vector<double> leadNote(double hz, double seconds, double detuneCents, Rng& rng) {
  static constexpr double kHarmonics[] = {1.0, 0.42, 0.2, 0.1, 0.05, 0.025};
  const double release = 0.09;
  std::vector<double> out(samples(seconds + release));
  Biquad breath = Biquad::bandPass(hz * 2.0, 1.5);
  double phase = rng.uniform();
  double vibPhase = rng.uniform() * kTwoPi;
  for (std::size_t i = 0; i < out.size(); ++i) {
    double t = static_cast<double>(i) / kRate;
    double env = std::min(1.0, t / 0.018);
    env *= 0.8 + 0.2 * std::exp(-t / 0.12);
    if (t > seconds) env *= std::exp(-(t - seconds) / (release / 3.0));
    double vib = 13.0 * smoothStep((t - 0.16) / 0.25) * std::sin(vibPhase);
    vibPhase += kTwoPi * 5.4 / kRate;
    double scoop = -30.0 * std::exp(-t / 0.025);
    double f = hz * centsToRatio(detuneCents + vib + scoop);
    phase += f / kRate;
    phase -= std::floor(phase);
    double bright = 0.75 + 0.25 * std::exp(-t / 0.08);
    double s = 0;
    double g = 1.0;
    for (std::size_t h = 0; h < std::size(kHarmonics); ++h) {
      double n = static_cast<double>(h + 1);
      if (f * n > 15000) break;
      s += kHarmonics[h] * g * std::sin(kTwoPi * n * phase);
      g *= bright;
    }
    double puff = breath.process(rng.bipolar()) * (0.25 * std::exp(-t / 0.04) + 0.04);
    out[i] = env * (0.55 * s + puff);
  }
  fadeTail(out);
  return out;
}

// Marimba: the bar's three modes (about 1 : 4 : 10) with their own decays and a mallet knock.
std::vector<double> marimbaNote(double hz, Rng& rng) {
  static constexpr double kRatio[] = {1.0, 3.98, 9.2};
  static constexpr double kAmp[] = {1.0, 0.28, 0.06};
  static constexpr double kTau[] = {0.42, 0.11, 0.035};
  double shorten = std::pow(440.0 / hz, 0.35);
  std::vector<double> out(samples(1.4));
  OnePole knock(2500);
  for (std::size_t i = 0; i < out.size(); ++i) {
    double t = static_cast<double>(i) / kRate;
    double s = 0;
    for (int m = 0; m < 3; ++m) {
      if (hz * kRatio[m] > 16000) continue;
      s += kAmp[m] * std::exp(-t / (kTau[m] * shorten)) * std::sin(kTwoPi * hz * kRatio[m] * t);
    }
    double attack = std::min(1.0, t / 0.0015);
    double k = knock.process(rng.bipolar()) * std::exp(-t / 0.004);
    out[i] = attack * s + 0.5 * k;
  }
  fadeTail(out);
  return out;
}

// Cavaquinho string: a plucked string (Karplus-Strong loop tuned by an all-pass), choked
// by the hand after `seconds`.
std::vector<double> cavaquinhoString(double hz, double seconds, double brightness, Rng& rng) {
  double period = kRate / hz;
  int n = static_cast<int>(std::floor(period - 1.0));
  double frac = period - 0.5 - n;  // the averaging filter delays half a sample
  double c = (1.0 - frac) / (1.0 + frac);
  double loss = std::pow(0.001, 1.0 / (hz * 1.6));  // 60 dB down in 1.6 s
  std::vector<double> line(static_cast<std::size_t>(n));
  OnePole tone(1500.0 + 6000.0 * brightness);
  for (double& v : line) v = tone.process(rng.bipolar());
  double mean = 0;
  for (double v : line) mean += v;
  mean /= n;
  for (double& v : line) v -= mean;

  const double choke = 0.035;
  std::vector<double> out(samples(seconds + 5 * choke));
  std::size_t pos = 0;
  double prev = 0, apIn = 0, apOut = 0;
  for (std::size_t i = 0; i < out.size(); ++i) {
    double t = static_cast<double>(i) / kRate;
    double y = line[pos];
    double avg = loss * 0.5 * (y + prev);
    prev = y;
    double ap = c * avg + apIn - c * apOut;
    apIn = avg;
    apOut = ap;
    line[pos] = ap;
    pos = (pos + 1) % line.size();
    double env = t > seconds ? std::exp(-(t - seconds) / choke) : 1.0;
    out[i] = y * env;
  }
  fadeTail(out);
  return out;
}

// Round plucked bass: fundamental and a few harmonics, the upper ones fading first.
std::vector<double> bassNote(double hz, double seconds) {
  const double release = 0.04;
  std::vector<double> out(samples(seconds + 4 * release));
  for (std::size_t i = 0; i < out.size(); ++i) {
    double t = static_cast<double>(i) / kRate;
    double env = std::min(1.0, t / 0.004) * (0.35 + 0.65 * std::exp(-t / 0.22));
    if (t > seconds) env *= std::exp(-(t - seconds) / release);
    double s = std::sin(kTwoPi * hz * t) +
               0.45 * std::exp(-t / 0.15) * std::sin(kTwoPi * 2 * hz * t) +
               0.22 * std::exp(-t / 0.08) * std::sin(kTwoPi * 3 * hz * t) +
               0.1 * std::exp(-t / 0.05) * std::sin(kTwoPi * 4 * hz * t);
    out[i] = env * std::tanh(1.3 * s) / std::tanh(1.3);
  }
  fadeTail(out);
  return out;
}

// Surdo: a big drum whose pitch sinks as the head relaxes; the open stroke rings, the muted
// one is stopped by the hand.
std::vector<double> surdoHit(bool open, Rng& rng) {
  double base = open ? 56.0 : 66.0;
  double tau = open ? 0.34 : 0.11;
  std::vector<double> out(samples(open ? 1.0 : 0.4));
  double phase = 0;
  OnePole mallet(900);
  for (std::size_t i = 0; i < out.size(); ++i) {
    double t = static_cast<double>(i) / kRate;
    double f = base * (1.0 + 0.45 * std::exp(-t / 0.035));
    phase += f / kRate;
    double body =
        std::sin(kTwoPi * phase) + 0.25 * std::exp(-t / 0.08) * std::sin(kTwoPi * 1.59 * phase);
    double env = std::min(1.0, t / 0.003) * std::exp(-t / tau);
    double click = mallet.process(rng.bipolar()) * std::exp(-t / 0.01);
    out[i] = env * body + 0.6 * click;
  }
  fadeTail(out);
  return out;
}

// Tamborim: small, tight, struck with a stick: a quick high tone and a crack of noise.
std::vector<double> tamborimHit(Rng& rng) {
  std::vector<double> out(samples(0.12));
  Biquad crack = Biquad::bandPass(3800, 1.2);
  double phase = 0;
  for (std::size_t i = 0; i < out.size(); ++i) {
    double t = static_cast<double>(i) / kRate;
    double f = 720.0 * (1.0 + 0.3 * std::exp(-t / 0.006));
    phase += f / kRate;
    double tone = std::sin(kTwoPi * phase) * std::exp(-t / 0.028);
    double noise = crack.process(rng.bipolar()) * std::exp(-t / 0.012);
    out[i] = 0.7 * tone + 1.2 * noise;
  }
  fadeTail(out);
  return out;
}

// Ganzá: a shaken tube of beads: bright noise with a soft onset.
std::vector<double> ganzaHit(Rng& rng) {
  std::vector<double> out(samples(0.09));
  Biquad band = Biquad::bandPass(7500, 0.9);
  Biquad high = Biquad::highPass(3500, 0.7);
  for (std::size_t i = 0; i < out.size(); ++i) {
    double t = static_cast<double>(i) / kRate;
    double env = smoothStep(t / 0.008) * std::exp(-t / 0.026);
    out[i] = env * high.process(band.process(rng.bipolar()));
  }
  fadeTail(out);
  return out;
}

// Agogô: a pair of bells; a bell is an FM tone whose brightness dies fast.
std::vector<double> agogoHit(double hz) {
  std::vector<double> out(samples(0.5));
  for (std::size_t i = 0; i < out.size(); ++i) {
    double t = static_cast<double>(i) / kRate;
    double index = 0.4 + 2.0 * std::exp(-t / 0.03);
    double mod = std::sin(kTwoPi * hz * 1.41 * t);
    double s = std::sin(kTwoPi * hz * t + index * mod) + 0.2 * std::sin(kTwoPi * hz * 2.76 * t);
    out[i] = std::min(1.0, t / 0.001) * std::exp(-t / 0.15) * s;
  }
  fadeTail(out);
  return out;
}

// Cuíca: the friction drum's voice, a nasal tone that slides. contour holds (seconds,
// semitones above 500 Hz) points; the pitch glides smoothly between them.
std::vector<double> cuicaCall(const std::vector<std::pair<double, double>>& contour, Rng& rng) {
  double length = contour.back().first;
  std::vector<double> out(samples(length + 0.05));
  Biquad nasal = Biquad::bandPass(1400, 2.0);
  Wander rough(rng, 35);
  double phase = 0;
  std::size_t seg = 0;
  for (std::size_t i = 0; i < out.size(); ++i) {
    double t = static_cast<double>(i) / kRate;
    while (seg + 2 < contour.size() && t > contour[seg + 1].first) ++seg;
    const auto& a = contour[seg];
    const auto& b = contour[seg + 1];
    double x = smoothStep((t - a.first) / (b.first - a.first));
    double semis = a.second + (b.second - a.second) * x;
    double f = 500.0 * std::pow(2.0, semis / 12.0);
    phase += f / kRate;
    phase -= std::floor(phase);
    double s = std::sin(kTwoPi * phase) + 0.5 * std::sin(2 * kTwoPi * phase) +
               0.3 * std::sin(3 * kTwoPi * phase) + 0.15 * std::sin(4 * kTwoPi * phase);
    double env = smoothStep(t / 0.03) * smoothStep((length + 0.05 - t) / 0.06);
    env *= 1.0 + 0.15 * rough.next();
    out[i] = env * (0.6 * s + 0.8 * nasal.process(s));
  }
  fadeTail(out);
  return out;
}

// ---- parts -------------------------------------------------------------------------------

void playMelody(Track& lead, Track& marimba, Rng& rng) {
  std::vector<Note> notes = parseMelody();
  for (std::size_t k = 0; k < notes.size(); ++k) {
    const Note& n = notes[k];
    int next = k + 1 < notes.size() ? notes[k + 1].step : n.step + n.length + 1;
    bool legato = next == n.step + n.length;
    bool repeated = legato && k + 1 < notes.size() && notes[k + 1].midi == n.midi;
    // Legato into the next note, a little air before a repeated one.
    double hold = n.length * kStepSeconds * (repeated ? 0.72 : legato ? 0.96 : 0.9);
    double hz = midiToHz(n.midi);
    long start = stepTime(n.step, rng, 3.0);
    double accent = (n.step % 4 == 0 ? 1.0 : 0.9) * (1.0 + 0.04 * rng.gauss());
    lead.addStereo(start, leadNote(hz, hold, -5.0, rng), leadNote(hz, hold, 5.0, rng), accent * 0.9,
                   accent * 0.9);
    int bar = n.step / kStepsPerBar;
    if (bar >= 4) marimba.add(start, marimbaNote(hz, rng), accent * (bar >= 8 ? 1.0 : 0.75));
  }
}

void playHarmony(Track& cavaquinho, Track& bass, Rng& rng) {
  // Strums in each half bar: step, accent, choke after how many sixteenths.
  struct Strum {
    int step;
    double accent;
    double length;
  };
  static constexpr Strum kFirstHalf[] = {
      {0, 0.8, 1.2}, {2, 0.55, 0.9}, {3, 1.0, 1.1}, {5, 0.6, 0.9}, {6, 1.0, 1.6}};
  static constexpr Strum kSecondHalf[] = {
      {0, 0.8, 1.2}, {3, 1.0, 1.1}, {5, 0.6, 0.9}, {6, 1.0, 1.6}};
  for (int half = 0; half < 2 * kBars; ++half) {
    const Chord& chord = chordAt(half);
    bool first = half % 2 == 0;
    const Strum* strums = first ? kFirstHalf : kSecondHalf;
    std::size_t count = first ? std::size(kFirstHalf) : std::size(kSecondHalf);
    for (std::size_t s = 0; s < count; ++s) {
      int step = half * 8 + strums[s].step;
      long start = stepTime(step, rng, 2.0);
      bool down = step % 2 == 0;
      double seconds = strums[s].length * kStepSeconds;
      for (int k = 0; k < 4; ++k) {
        int string = down ? k : 3 - k;
        double hz = midiToHz(chord.voicing[static_cast<std::size_t>(string)]);
        long offset = std::lround(k * 0.007 * kRate);
        double level = strums[s].accent * (1.0 + 0.06 * rng.gauss()) * (down ? 1.0 : 0.85);
        cavaquinho.add(start + offset, cavaquinhoString(hz, seconds, strums[s].accent, rng), level,
                       (string - 1.5) * 0.08);
      }
    }

    // Bass: root on the beat, the fifth below on the second beat with a pickup, and a
    // step that walks into the next chord.
    const Chord& next = chordAt(half + 1);
    int root = chord.root;
    int fifth = root - 5;
    int walk = next.root != root ? next.root - 1 : root + 7;
    struct BassNote {
      int step;
      int midi;
      double length;
      double level;
    };
    const BassNote line[] = {
        {0, root, 2.6, 1.0}, {3, fifth, 0.8, 0.6}, {4, fifth, 2.6, 0.95}, {7, walk, 0.8, 0.55}};
    for (const BassNote& b : line) {
      int step = half * 8 + b.step;
      bass.add(stepTime(step, rng, 2.0), bassNote(midiToHz(b.midi), b.length * kStepSeconds),
               b.level * (1.0 + 0.05 * rng.gauss()));
    }
  }
}

void playPercussion(Track& surdo, Track& tamborim, Track& ganza, Track& agogo, Track& cuica,
                    Rng& rng) {
  const std::vector<double> hi = agogoHit(1046.5);
  const std::vector<double> lo = agogoHit(784.0);
  static constexpr int kTamborim[] = {0, 2, 5, 7, 9, 11, 14};
  static constexpr double kGanzaAccent[4] = {0.7, 0.35, 0.5, 0.9};
  struct Bell {
    int step;
    bool high;
  };
  static constexpr Bell kAgogo[] = {{0, true},  {2, false}, {5, false},  {7, true},
                                    {9, false}, {11, true}, {13, false}, {14, false}};

  for (int bar = 0; bar < kBars; ++bar) {
    int base = bar * kStepsPerBar;
    bool turnaround = bar == kBars - 1;
    bool phraseEnd = bar % 4 == 3;
    bool intoB = bar == 7;

    // Surdo: muted on the first beat of each 2/4 bar, open and strong on the second; the
    // last bar calls the band back to the top.
    for (int beat = 0; beat < 4; ++beat) {
      bool open = beat % 2 == 1;
      surdo.add(stepTime(base + beat * 4, rng, 2.0), surdoHit(open, rng), open ? 1.0 : 0.55);
    }
    if (turnaround) {
      for (int step : {10, 14, 15}) {
        surdo.add(stepTime(base + step, rng, 2.0), surdoHit(false, rng), 0.5);
      }
    }

    // Tamborim: the teleco-teco, or a roll of sixteenths into the next phrase.
    if (turnaround || intoB) {
      int from = turnaround ? 8 : 12;
      for (int step = 0; step < from; ++step) {
        if (std::find(std::begin(kTamborim), std::end(kTamborim), step) != std::end(kTamborim)) {
          tamborim.add(stepTime(base + step, rng, 2.0), tamborimHit(rng), 0.8);
        }
      }
      for (int step = from; step < 16; ++step) {
        double rise = 0.55 + 0.45 * (step - from) / (15.0 - from);
        tamborim.add(stepTime(base + step, rng, 1.5), tamborimHit(rng), rise);
      }
    } else {
      for (int step : kTamborim) {
        double accent = (step == 0 || step == 7 || step == 14) ? 1.0 : 0.75;
        tamborim.add(stepTime(base + step, rng, 2.0), tamborimHit(rng),
                     accent * (1.0 + 0.08 * rng.gauss()));
      }
    }

    for (int step = 0; step < 16; ++step) {
      double accent = kGanzaAccent[step % 4] * (1.0 + 0.1 * rng.gauss());
      ganza.add(stepTime(base + step, rng, 2.5), ganzaHit(rng), accent);
    }

    if (bar >= 8) {
      for (const Bell& b : kAgogo) {
        agogo.add(stepTime(base + b.step, rng, 2.0), b.high ? hi : lo,
                  (b.high ? 0.8 : 1.0) * (1.0 + 0.06 * rng.gauss()));
      }
    }

    // Cuíca: a rising call where the melody rests at the end of each phrase (earlier in the
    // eighth bar, whose last beat leads into B), a longer one in the turnaround, and short
    // answers under the long notes of the B section.
    if (turnaround) {
      cuica.add(stepTime(base + 8, rng, 0.0),
                cuicaCall({{0, -2}, {0.18, 7}, {0.34, 3}, {0.55, 10}, {0.8, 5}}, rng), 1.0);
    } else if (phraseEnd) {
      int step = intoB ? 8 : 12;
      cuica.add(stepTime(base + step, rng, 0.0), cuicaCall({{0, 0}, {0.16, 8}, {0.3, 5}}, rng),
                0.9);
    }
    if (bar >= 8 && bar < 12 && bar % 2 == 0) {
      cuica.add(stepTime(base + 13, rng, 0.0), cuicaCall({{0, 5}, {0.12, 0}}, rng), 0.55);
    }
  }
}

}  // namespace

Buffer makeTrilha() {
  Rng rng(0x7121A);
  Track lead, marimba, cavaquinho, bass, surdo, tamborim, ganza, agogo, cuica;
  lead.gain = 0.32;
  lead.sendLevel = 0.3;
  marimba.gain = 0.16;
  marimba.pan = -0.2;
  marimba.sendLevel = 0.25;
  cavaquinho.gain = 0.22;
  cavaquinho.pan = 0.3;
  cavaquinho.sendLevel = 0.2;
  bass.gain = 0.22;
  bass.sendLevel = 0.03;
  surdo.gain = 0.42;
  surdo.sendLevel = 0.08;
  tamborim.gain = 0.28;
  tamborim.pan = -0.45;
  tamborim.sendLevel = 0.15;
  ganza.gain = 0.25;
  ganza.pan = 0.45;
  ganza.sendLevel = 0.1;
  agogo.gain = 0.08;
  agogo.pan = 0.25;
  agogo.sendLevel = 0.2;
  cuica.gain = 0.065;
  cuica.pan = -0.3;
  cuica.sendLevel = 0.25;

  playMelody(lead, marimba, rng);
  playHarmony(cavaquinho, bass, rng);
  playPercussion(surdo, tamborim, ganza, agogo, cuica, rng);

  Buffer mix = Buffer::stereo(kPeriod);
  Buffer send = Buffer::stereo(kPeriod);
  for (const Track* t :
       {&lead, &marimba, &cavaquinho, &bass, &surdo, &tamborim, &ganza, &agogo, &cuica}) {
    for (std::size_t i = 0; i < static_cast<std::size_t>(kPeriod); ++i) {
      mix.left[i] += t->dry.left[i];
      mix.right[i] += t->dry.right[i];
      send.left[i] += t->send.left[i];
      send.right[i] += t->send.right[i];
    }
  }

  // The reverb runs over the loop twice and the second pass is kept: its start then holds
  // the tail of the end, as it will when the game plays the file again.
  Reverb reverb(1.5, 5000, 1.1, 0.02);
  Biquad lowCutL = Biquad::highPass(220, 0.7), lowCutR = Biquad::highPass(220, 0.7);
  for (int pass = 0; pass < 2; ++pass) {
    for (std::size_t i = 0; i < static_cast<std::size_t>(kPeriod); ++i) {
      double l, r;
      reverb.process(lowCutL.process(send.left[i]), lowCutR.process(send.right[i]), l, r);
      if (pass == 1) {
        mix.left[i] += l;
        mix.right[i] += r;
      }
    }
  }
  return mix;
}

}  // namespace soundgen

// Building blocks of the sound generator: random numbers, filters, oscillators, reverb.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <vector>

namespace soundgen {

constexpr int kRate = 44100;
constexpr double kPi = std::numbers::pi;
constexpr double kTwoPi = 2.0 * std::numbers::pi;

/// Seconds to samples, rounded.
inline std::size_t samples(double seconds) {
  return static_cast<std::size_t>(std::lround(seconds * kRate));
}

/// Level conversions: decibels and linear gain, MIDI note numbers, cents.
inline double dbToGain(double db) {
  return std::pow(10.0, db / 20.0);
}
inline double gainToDb(double gain) {
  return 20.0 * std::log10(std::max(gain, 1e-12));
}
inline double midiToHz(double note) {
  return 440.0 * std::pow(2.0, (note - 69.0) / 12.0);
}
inline double centsToRatio(double cents) {
  return std::pow(2.0, cents / 1200.0);
}

/// Smooth 0..1 ramp (raised cosine) of x in [0, 1], clamped outside.
inline double smoothStep(double x) {
  x = std::clamp(x, 0.0, 1.0);
  return 0.5 - 0.5 * std::cos(kPi * x);
}

/// Gain that falls smoothly from 1 to 0 over the last `fade` of `n` samples, so a sound
/// written sample by sample ends at silence instead of stopping with a click.
inline double tailGain(std::size_t i, std::size_t n, std::size_t fade) {
  if (i + fade < n) return 1.0;
  return i >= n ? 0.0 : smoothStep(static_cast<double>(n - i) / static_cast<double>(fade));
}

/// Brings the end of a rendered note smoothly to zero.
inline void fadeTail(std::vector<double>& v, double seconds = 0.015) {
  std::size_t fade = std::min(v.size(), samples(seconds));
  for (std::size_t i = v.size() - fade; i < v.size(); ++i) v[i] *= tailGain(i, v.size(), fade);
}

/// PCG32: the standard distributions of <random> differ between library versions, and the
/// files must come out the same everywhere, so the generator and its conversions are ours.
class Rng {
 public:
  explicit Rng(std::uint64_t seed) : state_(0), inc_((seed << 1u) | 1u) {
    next();
    state_ += seed * 0x9E3779B97F4A7C15ull;
    next();
  }

  std::uint32_t next() {
    std::uint64_t old = state_;
    state_ = old * 6364136223846793005ull + inc_;
    auto xorshifted = static_cast<std::uint32_t>(((old >> 18u) ^ old) >> 27u);
    auto rot = static_cast<std::uint32_t>(old >> 59u);
    return (xorshifted >> rot) | (xorshifted << ((32u - rot) & 31u));
  }

  /// Uniform in [0, 1).
  double uniform() { return next() * (1.0 / 4294967296.0); }
  double range(double lo, double hi) { return lo + (hi - lo) * uniform(); }
  /// Uniform in [-1, 1).
  double bipolar() { return 2.0 * uniform() - 1.0; }
  /// Approximately normal (sum of four uniforms), mean 0, deviation 1.
  double gauss() {
    return (uniform() + uniform() + uniform() + uniform() - 2.0) * 1.7320508075688772;
  }

 private:
  std::uint64_t state_;
  std::uint64_t inc_;
};

/// Second-order IIR section (direct form I), designed from the usual analog prototypes.
class Biquad {
 public:
  Biquad() = default;
  Biquad(double b0, double b1, double b2, double a1, double a2)
      : b0_(b0), b1_(b1), b2_(b2), a1_(a1), a2_(a2) {}

  static Biquad lowPass(double hz, double q) {
    return fromRbj(hz, q, [](double c, double alpha) {
      return Coefs{(1 - c) / 2, 1 - c, (1 - c) / 2, 1 + alpha, -2 * c, 1 - alpha};
    });
  }
  static Biquad highPass(double hz, double q) {
    return fromRbj(hz, q, [](double c, double alpha) {
      return Coefs{(1 + c) / 2, -(1 + c), (1 + c) / 2, 1 + alpha, -2 * c, 1 - alpha};
    });
  }
  /// Band pass with 0 dB gain at the centre.
  static Biquad bandPass(double hz, double q) {
    return fromRbj(hz, q, [](double c, double alpha) {
      return Coefs{alpha, 0, -alpha, 1 + alpha, -2 * c, 1 - alpha};
    });
  }
  static Biquad peak(double hz, double q, double db) {
    double a = std::pow(10.0, db / 40.0);
    return fromRbj(hz, q, [a](double c, double alpha) {
      return Coefs{1 + alpha * a, -2 * c, 1 - alpha * a, 1 + alpha / a, -2 * c, 1 - alpha / a};
    });
  }

  double process(double x) {
    double y = b0_ * x + b1_ * x1_ + b2_ * x2_ - a1_ * y1_ - a2_ * y2_;
    x2_ = x1_;
    x1_ = x;
    y2_ = y1_;
    y1_ = y;
    return y;
  }
  void reset() { x1_ = x2_ = y1_ = y2_ = 0; }

  /// Retunes a band pass without clearing its state, for filters that glide.
  void setBandPass(double hz, double q) { *this = withState(bandPass(hz, q)); }
  void setLowPass(double hz, double q) { *this = withState(lowPass(hz, q)); }

  double b0() const { return b0_; }
  double b1() const { return b1_; }
  double b2() const { return b2_; }
  double a1() const { return a1_; }
  double a2() const { return a2_; }

 private:
  struct Coefs {
    double b0, b1, b2, a0, a1, a2;
  };

  template <class F>
  static Biquad fromRbj(double hz, double q, F make) {
    hz = std::clamp(hz, 10.0, kRate * 0.49);
    double w = kTwoPi * hz / kRate;
    double alpha = std::sin(w) / (2.0 * q);
    Coefs c = make(std::cos(w), alpha);
    return Biquad(c.b0 / c.a0, c.b1 / c.a0, c.b2 / c.a0, c.a1 / c.a0, c.a2 / c.a0);
  }

  Biquad withState(Biquad fresh) const {
    fresh.x1_ = x1_;
    fresh.x2_ = x2_;
    fresh.y1_ = y1_;
    fresh.y2_ = y2_;
    return fresh;
  }

  double b0_ = 1, b1_ = 0, b2_ = 0, a1_ = 0, a2_ = 0;
  double x1_ = 0, x2_ = 0, y1_ = 0, y2_ = 0;
};

/// One-pole low pass; also used to smooth control signals.
class OnePole {
 public:
  explicit OnePole(double hz = 1000.0) { setCutoff(hz); }
  void setCutoff(double hz) { k_ = 1.0 - std::exp(-kTwoPi * hz / kRate); }
  double process(double x) { return y_ += k_ * (x - y_); }
  void set(double y) { y_ = y; }
  double value() const { return y_; }

 private:
  double k_ = 0;
  double y_ = 0;
};

/// Band-limited sawtooth (PolyBLEP): many at once make the crowd's voices.
class Saw {
 public:
  explicit Saw(double phase = 0.0) : phase_(phase) {}
  double next(double hz) {
    double dt = hz / kRate;
    double t = phase_;
    double y = 2.0 * t - 1.0;
    if (t < dt) {
      double u = t / dt;
      y -= u + u - u * u - 1.0;
    } else if (t > 1.0 - dt) {
      double u = (t - 1.0) / dt;
      y -= u * u + u + u + 1.0;
    }
    phase_ += dt;
    if (phase_ >= 1.0) phase_ -= 1.0;
    return y;
  }

 private:
  double phase_;
};

/// Slowly wandering value in [-1, 1]: a new random target every 1/hz seconds, reached along
/// a smooth curve, for jitter and drift.
class Wander {
 public:
  Wander(Rng& rng, double hz)
      : rng_(&rng), step_(hz / kRate), from_(rng.bipolar()), to_(rng.bipolar()) {}
  double next() {
    pos_ += step_;
    if (pos_ >= 1.0) {
      pos_ -= 1.0;
      from_ = to_;
      to_ = rng_->bipolar();
    }
    return from_ + (to_ - from_) * smoothStep(pos_);
  }

 private:
  Rng* rng_;
  double step_;
  double from_, to_;
  double pos_ = 0.0;
};

/// Constant-power pan: -1 is left, +1 right.
inline void panGains(double pan, double& left, double& right) {
  double a = (std::clamp(pan, -1.0, 1.0) + 1.0) * kPi / 4.0;
  left = std::cos(a);
  right = std::sin(a);
}

/// A mono or stereo sound being built, in doubles.
struct Buffer {
  std::vector<double> left;
  std::vector<double> right;  ///< empty for mono

  static Buffer mono(std::size_t n) { return Buffer{std::vector<double>(n, 0.0), {}}; }
  static Buffer stereo(std::size_t n) {
    return Buffer{std::vector<double>(n, 0.0), std::vector<double>(n, 0.0)};
  }
  bool isStereo() const { return !right.empty(); }
  std::size_t size() const { return left.size(); }
  int channels() const { return isStereo() ? 2 : 1; }
  void scale(double g) {
    for (double& s : left) s *= g;
    for (double& s : right) s *= g;
  }
};

/// Feedback delay network reverb: eight damped delay lines mixed by a Householder matrix.
/// Left input feeds the even lines and right the odd ones, so a stereo input stays wide.
class Reverb {
 public:
  /// decaySeconds is the time to fall 60 dB; dampHz darkens the tail; size scales the room.
  Reverb(double decaySeconds, double dampHz, double size = 1.0, double predelaySeconds = 0.015)
      : predelay_(std::max<std::size_t>(1, samples(predelaySeconds))) {
    static constexpr int kBase[kLines] = {1433, 1601, 1867, 2053, 2251, 2399, 2617, 2797};
    for (int i = 0; i < kLines; ++i) {
      auto len = static_cast<std::size_t>(kBase[i] * size);
      lines_[i].assign(len, 0.0);
      gain_[i] = std::pow(10.0, -3.0 * static_cast<double>(len) / (decaySeconds * kRate));
      damp_[i] = OnePole(dampHz);
    }
    preL_.assign(predelay_, 0.0);
    preR_.assign(predelay_, 0.0);
  }

  /// Feeds one stereo sample and returns the wet output.
  void process(double inL, double inR, double& outL, double& outR) {
    double l = preL_[prePos_];
    double r = preR_[prePos_];
    preL_[prePos_] = inL;
    preR_[prePos_] = inR;
    prePos_ = (prePos_ + 1) % predelay_;

    double taps[kLines];
    double sum = 0;
    for (int i = 0; i < kLines; ++i) {
      taps[i] = lines_[i][pos_[i]];
      sum += taps[i];
    }
    outL = outR = 0;
    for (int i = 0; i < kLines; ++i) {
      if (i % 2 == 0) {
        outL += taps[i];
      } else {
        outR += taps[i];
      }
      double mixed = taps[i] - (2.0 / kLines) * sum;
      double in = (i % 2 == 0) ? l : r;
      lines_[i][pos_[i]] = damp_[i].process(mixed * gain_[i]) + in;
      pos_[i] = (pos_[i] + 1) % lines_[i].size();
    }
    outL *= 0.35;
    outR *= 0.35;
  }

 private:
  static constexpr int kLines = 8;
  std::vector<double> lines_[kLines];
  std::size_t pos_[kLines] = {};
  double gain_[kLines] = {};
  OnePole damp_[kLines];
  std::size_t predelay_;
  std::vector<double> preL_, preR_;
  std::size_t prePos_ = 0;
};

/// Adds a mono reverb to a mono buffer in place (wet is the level of the reverb).
inline void addReverb(Buffer& buf, Reverb reverb, double wet) {
  for (std::size_t i = 0; i < buf.size(); ++i) {
    double l, r;
    double x = buf.left[i];
    reverb.process(x, x, l, r);
    buf.left[i] = x + wet * 0.5 * (l + r);
  }
}

/// Fades the start and the end of a buffer with raised-cosine ramps.
inline void fadeEdges(Buffer& buf, double inSeconds, double outSeconds) {
  std::size_t n = buf.size();
  std::size_t in = std::min(n, samples(inSeconds));
  std::size_t out = std::min(n, samples(outSeconds));
  auto apply = [&](std::size_t i, double g) {
    buf.left[i] *= g;
    if (buf.isStereo()) buf.right[i] *= g;
  };
  for (std::size_t i = 0; i < in; ++i) apply(i, smoothStep(static_cast<double>(i) / in));
  for (std::size_t i = 0; i < out; ++i) {
    apply(n - 1 - i, smoothStep(static_cast<double>(i) / out));
  }
}

}  // namespace soundgen

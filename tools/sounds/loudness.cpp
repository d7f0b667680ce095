#include "loudness.h"

#include <array>
#include <deque>

namespace soundgen {

namespace {

constexpr double kAbsoluteGate = -70.0;
constexpr double kRelativeGate = -10.0;

// The K-weighting sections are given as analog prototypes so that they can be built for any
// sample rate; at 48 kHz they give the coefficients printed in BS.1770.
constexpr double kShelfHz = 1681.974450955533;
constexpr double kShelfDb = 3.999843853973347;
constexpr double kShelfQ = 0.7071752369554196;
constexpr double kHighPassHz = 38.13547087602444;
constexpr double kHighPassQ = 0.5003270373238773;

std::vector<double> kWeighted(const std::vector<double>& x, bool circular) {
  KWeighting k = KWeighting::forRate(kRate);
  std::vector<double> y(x.size());
  // A loop is filtered twice and the second pass kept, so its start already carries the
  // state its end leaves behind.
  int passes = circular ? 2 : 1;
  for (int p = 0; p < passes; ++p) {
    for (std::size_t i = 0; i < x.size(); ++i) y[i] = k.highPass.process(k.shelf.process(x[i]));
  }
  return y;
}

// Windowed-sinc interpolator for the three in-between points at 4x the sample rate.
constexpr int kTaps = 12;  // each side
using Phase = std::array<double, 2 * kTaps>;

const std::array<Phase, 3>& interpolators() {
  static const std::array<Phase, 3> phases = [] {
    std::array<Phase, 3> ph{};
    for (int p = 1; p <= 3; ++p) {
      for (int j = -kTaps + 1; j <= kTaps; ++j) {
        double t = p / 4.0 - j;  // distance from sample n + j to the point n + p/4
        double sinc = std::sin(kPi * t) / (kPi * t);
        double w = 0.42 + 0.5 * std::cos(kPi * t / kTaps) + 0.08 * std::cos(2 * kPi * t / kTaps);
        ph[p - 1][j + kTaps - 1] = sinc * w;
      }
    }
    return ph;
  }();
  return phases;
}

// Per sample: the largest magnitude of the sample and the three interpolated points after it.
std::vector<double> peakEnvelope(const std::vector<double>& x, bool circular) {
  const auto& ph = interpolators();
  const auto n = static_cast<long>(x.size());
  auto at = [&](long i) -> double {
    if (circular) return x[static_cast<std::size_t>(((i % n) + n) % n)];
    return (i < 0 || i >= n) ? 0.0 : x[static_cast<std::size_t>(i)];
  };
  std::vector<double> env(x.size());
  for (long i = 0; i < n; ++i) {
    double m = std::abs(x[static_cast<std::size_t>(i)]);
    bool inside = i - kTaps + 1 >= 0 && i + kTaps < n;
    for (const Phase& c : ph) {
      double s = 0;
      if (inside) {
        const double* p = &x[static_cast<std::size_t>(i - kTaps + 1)];
        for (int k = 0; k < 2 * kTaps; ++k) s += p[k] * c[k];
      } else {
        for (int k = 0; k < 2 * kTaps; ++k) s += at(i - kTaps + 1 + k) * c[k];
      }
      m = std::max(m, std::abs(s));
    }
    env[static_cast<std::size_t>(i)] = m;
  }
  return env;
}

std::vector<double> linkedPeakEnvelope(const Buffer& buf, bool circular) {
  std::vector<double> env = peakEnvelope(buf.left, circular);
  if (buf.isStereo()) {
    std::vector<double> r = peakEnvelope(buf.right, circular);
    for (std::size_t i = 0; i < env.size(); ++i) env[i] = std::max(env[i], r[i]);
  }
  return env;
}

// Sliding minimum over [i - radius, i + radius].
std::vector<double> slidingMin(const std::vector<double>& x, std::size_t radius) {
  std::vector<double> out(x.size());
  std::deque<std::size_t> q;
  std::size_t n = x.size();
  std::size_t next = 0;
  for (std::size_t i = 0; i < n; ++i) {
    std::size_t hi = std::min(n - 1, i + radius);
    for (; next <= hi; ++next) {
      while (!q.empty() && x[q.back()] >= x[next]) q.pop_back();
      q.push_back(next);
    }
    while (q.front() + radius < i) q.pop_front();
    out[i] = x[q.front()];
  }
  return out;
}

// Moving average over [i - radius, i + radius], the window clipped at the ends.
std::vector<double> movingAverage(const std::vector<double>& x, std::size_t radius) {
  std::vector<double> prefix(x.size() + 1, 0.0);
  for (std::size_t i = 0; i < x.size(); ++i) prefix[i + 1] = prefix[i] + x[i];
  std::vector<double> out(x.size());
  for (std::size_t i = 0; i < x.size(); ++i) {
    std::size_t lo = i >= radius ? i - radius : 0;
    std::size_t hi = std::min(x.size(), i + radius + 1);
    out[i] = (prefix[hi] - prefix[lo]) / static_cast<double>(hi - lo);
  }
  return out;
}

// Gain curve that keeps env * gain <= ceiling. The minimum over twice the smoothing radius,
// then averaged, never rises above the gain a peak needs (every average includes it), so the
// gain dips smoothly ahead of each peak; a slow release then brings it back.
std::vector<double> limiterGain(const std::vector<double>& env, double ceiling, bool circular) {
  const std::size_t radius = samples(0.004);
  const double release = 1.0 - std::exp(-1.0 / (0.120 * kRate));
  std::size_t n = env.size();
  // A loop is processed as three periods in a row and the middle one kept, so the gain
  // curve joins itself at the seam; a one-shot is padded with silence.
  std::size_t pad = circular ? n : 4 * radius;
  std::vector<double> need(n + 2 * pad, 1.0);
  for (std::size_t i = 0; i < need.size(); ++i) {
    double e = 0.0;
    if (circular) {
      e = env[i % n];
    } else if (i >= pad && i < pad + n) {
      e = env[i - pad];
    }
    need[i] = e > ceiling ? ceiling / e : 1.0;
  }
  std::vector<double> g = movingAverage(slidingMin(need, 2 * radius), radius);
  double held = 1.0;
  for (double& v : g) {
    held = std::min(v, held + (1.0 - held) * release);
    v = held;
  }
  return std::vector<double>(g.begin() + static_cast<long>(pad),
                             g.begin() + static_cast<long>(pad + n));
}

// Returns the deepest reduction applied, in dB (0 when the signal was already below).
double limit(Buffer& buf, double ceiling, bool circular) {
  double deepest = 1.0;
  // The interpolated peaks move a little once the gain changes, so aim slightly low and
  // check again.
  for (int pass = 0; pass < 6; ++pass) {
    std::vector<double> env = linkedPeakEnvelope(buf, circular);
    double peak = *std::max_element(env.begin(), env.end());
    if (peak <= ceiling) break;
    std::vector<double> g = limiterGain(env, ceiling * 0.995, circular);
    for (std::size_t i = 0; i < buf.size(); ++i) {
      buf.left[i] *= g[i];
      if (buf.isStereo()) buf.right[i] *= g[i];
    }
    deepest = std::min(deepest, *std::min_element(g.begin(), g.end()));
  }
  return deepest < 1.0 ? -gainToDb(deepest) : 0.0;
}

}  // namespace

KWeighting KWeighting::forRate(double rate) {
  KWeighting k;
  {
    double kk = std::tan(kPi * kShelfHz / rate);
    double vh = std::pow(10.0, kShelfDb / 20.0);
    double vb = std::pow(vh, 0.4996667741545416);
    double a0 = 1.0 + kk / kShelfQ + kk * kk;
    k.shelf = Biquad((vh + vb * kk / kShelfQ + kk * kk) / a0, 2.0 * (kk * kk - vh) / a0,
                     (vh - vb * kk / kShelfQ + kk * kk) / a0, 2.0 * (kk * kk - 1.0) / a0,
                     (1.0 - kk / kShelfQ + kk * kk) / a0);
  }
  {
    double kk = std::tan(kPi * kHighPassHz / rate);
    double a0 = 1.0 + kk / kHighPassQ + kk * kk;
    k.highPass =
        Biquad(1.0, -2.0, 1.0, 2.0 * (kk * kk - 1.0) / a0, (1.0 - kk / kHighPassQ + kk * kk) / a0);
  }
  return k;
}

double integratedLoudness(const Buffer& buf, bool circular) {
  std::vector<std::vector<double>> channels;
  channels.push_back(kWeighted(buf.left, circular));
  if (buf.isStereo()) channels.push_back(kWeighted(buf.right, circular));
  const double channelWeight = buf.isStereo() ? 1.0 : 2.0;  // mono plays on both speakers

  std::size_t n = buf.size();
  std::size_t block = std::min(n, samples(0.4));
  std::size_t hop = std::max<std::size_t>(1, samples(0.1));
  if (block == 0) return -200.0;

  std::vector<double> powers;  // mean square of each block, summed over the channels
  for (std::size_t start = 0; start + block <= n; start += hop) {
    double z = 0;
    for (const auto& ch : channels) {
      double s = 0;
      for (std::size_t i = start; i < start + block; ++i) s += ch[i] * ch[i];
      z += channelWeight * s / static_cast<double>(block);
    }
    powers.push_back(z);
    if (block == n) break;
  }
  auto lufs = [](double z) { return -0.691 + 10.0 * std::log10(std::max(z, 1e-30)); };
  auto gatedMean = [&](double gate) {
    double sum = 0;
    std::size_t count = 0;
    for (double z : powers) {
      if (lufs(z) > gate) {
        sum += z;
        ++count;
      }
    }
    return count ? sum / static_cast<double>(count) : 0.0;
  };
  double ungated = gatedMean(kAbsoluteGate);
  if (ungated <= 0) return -200.0;
  return lufs(gatedMean(std::max(kAbsoluteGate, lufs(ungated) + kRelativeGate)));
}

double truePeak(const Buffer& buf, bool circular) {
  std::vector<double> env = linkedPeakEnvelope(buf, circular);
  return env.empty() ? 0.0 : *std::max_element(env.begin(), env.end());
}

double samplePeak(const Buffer& buf) {
  double m = 0;
  for (double s : buf.left) m = std::max(m, std::abs(s));
  for (double s : buf.right) m = std::max(m, std::abs(s));
  return m;
}

NormaliseResult normalise(Buffer& buf, double targetLufs, double ceilingDbtp, bool circular) {
  const Buffer original = buf;
  const double ceiling = dbToGain(ceilingDbtp);
  NormaliseResult result;
  double gainDb = targetLufs - integratedLoudness(original, circular);
  // Limiting takes some loudness away, so the gain is corrected until both hold.
  for (int round = 0; round < 12; ++round) {
    buf = original;
    buf.scale(dbToGain(gainDb));
    result.limitedDb = limit(buf, ceiling, circular);
    result.loudness = integratedLoudness(buf, circular);
    double error = targetLufs - result.loudness;
    if (std::abs(error) < 0.02) break;
    gainDb += error;
  }
  result.truePeakDb = gainToDb(truePeak(buf, circular));
  return result;
}

EncodingCheck compareEncoded(const Buffer& original, const Buffer& decoded) {
  EncodingCheck c;
  c.sameLength = original.size() == decoded.size() && original.channels() == decoded.channels();
  if (!c.sameLength || original.size() == 0) return c;
  auto ratioDb = [&](std::size_t from, std::size_t to) {
    double signal = 0, error = 0;
    auto add = [&](const std::vector<double>& a, const std::vector<double>& b) {
      for (std::size_t i = from; i < to; ++i) {
        signal += a[i] * a[i];
        error += (a[i] - b[i]) * (a[i] - b[i]);
      }
    };
    add(original.left, decoded.left);
    if (original.isStereo()) add(original.right, decoded.right);
    return 10.0 * std::log10(std::max(signal, 1e-20) / std::max(error, 1e-20));
  };
  std::size_t n = original.size();
  std::size_t edge = std::min(n, samples(0.05));
  c.overallDb = ratioDb(0, n);
  c.startDb = ratioDb(0, edge);
  c.endDb = ratioDb(n - edge, n);
  return c;
}

}  // namespace soundgen

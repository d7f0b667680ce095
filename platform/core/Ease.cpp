/*
 * Turns progress into an eased value by a closed formula for each curve, holding no state.
 * Progress outside the open range is pinned to exactly 0 or 1, so rounding cannot leave an
 * animation short of its end.
 */
#include "platform/core/Ease.h"

#include <cmath>
#include <numbers>

namespace platform {

double elasticOut(double t) {
  if (t <= 0) return 0;
  if (t >= 1) return 1;
  constexpr double period = 0.3;
  constexpr double shift = period / 4;  // amplitude 1: asin(1) * period / 2π
  // The sine swings around 1 while the power of two damps it: t = 0.15 gives 2^-1.5 * 1 + 1, about
  // 1.354, an overshoot.
  return std::pow(2.0, -10 * t) * std::sin((t - shift) * 2 * std::numbers::pi / period) + 1;
}

double bounceOut(double t) {
  if (t <= 0) return 0;
  if (t >= 1) return 1;
  constexpr double n = 7.5625, d = 2.75;
  if (t < 1 / d) return n * t * t;
  if (t < 2 / d) {
    // Centres this arc on its lowest point, 0.75 at t = 1.5/2.75; at both edges the square adds
    // 0.25, so it meets its neighbours at 1.
    t -= 1.5 / d;
    return n * t * t + 0.75;
  }
  if (t < 2.5 / d) {
    t -= 2.25 / d;
    return n * t * t + 0.9375;
  }
  t -= 2.625 / d;
  return n * t * t + 0.984375;
}

double applyEase(Ease ease, double t) {
  if (t <= 0) return 0;
  if (t >= 1) return 1;
  switch (ease) {
    case Ease::Linear:
      return t;
    case Ease::In:
      return t * t;
    case Ease::Out:
      return 1 - (1 - t) * (1 - t);
    case Ease::InOut:
      return t < 0.5 ? 2 * t * t : 1 - 2 * (1 - t) * (1 - t);
    case Ease::ElasticOut:
      return elasticOut(t);
    case Ease::BounceOut:
      return bounceOut(t);
    case Ease::BackOut: {
      constexpr double s = 1.70158;
      double u = t - 1;
      // u runs from -1 to 0, and the result passes 1 before settling: t = 0.5 gives about 1.088.
      return u * u * ((s + 1) * u + s) + 1;
    }
  }
  return t;
}

bool parseEase(std::string_view name, Ease& out) {
  struct Named {
    std::string_view name;
    Ease ease;
  };
  static constexpr Named table[] = {{"linear", Ease::Linear},
                                    {"in", Ease::In},
                                    {"out", Ease::Out},
                                    {"inout", Ease::InOut},
                                    {"elastic", Ease::ElasticOut},
                                    {"bounce", Ease::BounceOut},
                                    {"back", Ease::BackOut}};
  for (const auto& n : table) {
    if (n.name == name) {
      out = n.ease;
      return true;
    }
  }
  out = Ease::Linear;
  return false;
}

}  // namespace platform

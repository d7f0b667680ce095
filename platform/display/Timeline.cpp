#include "platform/display/Timeline.h"

#include <cmath>

#include "platform/display/Element.h"

namespace platform {
namespace {

double lerp(double a, double b, double t) {
  return a + (b - a) * t;
}

/// The keyed value of one property at `frame`: the nearest key holds outside the
/// keyed range, and between two keys that both set it the earlier key's ease runs.
std::optional<double> valueAt(const std::vector<KeyFrame>& keys, int frame,
                              std::optional<double> KeyFrame::*field) {
  const KeyFrame* before = nullptr;
  const KeyFrame* after = nullptr;
  for (const auto& k : keys) {
    if (!(k.*field)) continue;
    if (k.frame <= frame) {
      before = &k;
    } else {
      after = &k;
      break;
    }
  }
  if (!before && !after) return std::nullopt;
  if (!before) return *(after->*field);
  if (!after || before->hold) return *(before->*field);
  double t = static_cast<double>(frame - before->frame) / (after->frame - before->frame);
  return lerp(*(before->*field), *(after->*field), applyEase(before->ease, t));
}

}  // namespace

void Track::apply(Element& e, int frame) const {
  e.setPresent(presentAt(frame));
  if (keys.empty()) return;
  if (auto v = valueAt(keys, frame, &KeyFrame::x)) e.setX(*v);
  if (auto v = valueAt(keys, frame, &KeyFrame::y)) e.setY(*v);
  if (auto v = valueAt(keys, frame, &KeyFrame::scaleX)) e.setScaleX(*v);
  if (auto v = valueAt(keys, frame, &KeyFrame::scaleY)) e.setScaleY(*v);
  if (auto v = valueAt(keys, frame, &KeyFrame::rotation)) e.setRotation(*v);
  if (auto v = valueAt(keys, frame, &KeyFrame::alpha)) e.setAlpha(*v);
}

}  // namespace platform

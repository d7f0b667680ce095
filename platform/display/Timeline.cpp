#include "platform/display/Timeline.h"

#include <cmath>
#include <sstream>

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

bool FrameAction::parse(const std::string& text, FrameAction& out) {
  std::istringstream in(text);
  std::string head, arg;
  in >> head;
  std::getline(in >> std::ws, arg);
  if (head.empty()) return false;
  out = FrameAction{};
  if (head == "call") {
    if (arg.empty()) return false;
    out.kind = Kind::Call;
    out.arg = arg;
    return true;
  }
  std::string verb = head;
  if (auto dot = head.rfind('.'); dot != std::string::npos) {
    out.target = head.substr(0, dot);
    verb = head.substr(dot + 1);
    if (out.target.empty()) return false;
  }
  out.arg = arg;
  if (verb == "stop")
    out.kind = Kind::Stop;
  else if (verb == "play")
    out.kind = Kind::Play;
  else if (verb == "gotoAndStop")
    out.kind = Kind::GotoAndStop;
  else if (verb == "gotoAndPlay")
    out.kind = Kind::GotoAndPlay;
  else if (verb == "show")
    out.kind = Kind::Show;
  else if (verb == "hide")
    out.kind = Kind::Hide;
  else
    return false;
  bool needsArg = out.kind == Kind::GotoAndStop || out.kind == Kind::GotoAndPlay;
  return needsArg == !out.arg.empty();
}

}  // namespace platform

/*
 * Draws a vertical track and thumb and turns pointer events into positions on a bound Scrollable.
 * Geometry is worked out from the target at each call: thumbHeight() gives the size, trackSpan()
 * the travel left over, and sync() writes both to the thumb shape. Input runs the other way, from
 * handlePointer() to setScrollPosition(), followed by sync() so that the thumb shows what the
 * target accepted.
 */
#include "platform/display/ScrollBar.h"

#include <algorithm>

#include "platform/display/Shape.h"
#include "platform/display/TextField.h"

namespace platform {
namespace {
constexpr std::uint32_t kTrack = 0xD9E4EE;
constexpr std::uint32_t kThumb = 0x1E6FD9;
constexpr double kMinThumb = 28;
}  // namespace

ScrollBar::ScrollBar(double width, double height)
    : Element(ElementKind::ScrollBar), width_(width), height_(height) {
  track_ = &add<Shape>(width, height, kTrack, 1, width / 2);
  thumb_ = &add<Shape>(width, height, kThumb, 1, width / 2);
  track_->setMouseEnabled(false);
  thumb_->setMouseEnabled(false);
  setHandCursor(true);
}

void ScrollBar::bind(Scrollable* target, Element* targetElement) {
  target_ = target;
  targetElement_ = Ref<Element>(targetElement);
  if (auto* field = dynamic_cast<TextField*>(targetElement))
    field->setScrollListener([this] { sync(); });
  sync();
}

Scrollable* ScrollBar::target() const {
  // The plain pointer is handed out only while the Ref still holds an element, so callers must
  // handle null.
  return targetElement_ ? target_ : nullptr;
}

double ScrollBar::thumbHeight() const {
  Scrollable* t = target();
  if (!t) return height_;
  double max = t->scrollMaximum(), page = t->scrollPage();
  if (max <= 0) return height_;
  // A 200-high bar with page 200 and maximum 600 gets 200 * 200 / 800 = 50. With maximum 3800 the
  // share is 10, raised to 28. std::clamp needs ordered bounds, so the bar must be at least 28
  // high.
  return std::clamp(height_ * page / (page + max), kMinThumb, height_);
}

double ScrollBar::trackSpan() const {
  return std::max(0.0, height_ - thumbHeight());
}

void ScrollBar::sync() {
  Scrollable* t = target();
  double h = thumbHeight();
  thumb_->setSize(width_, h);
  double max = t ? t->scrollMaximum() : 0;
  double pos = max > 0 ? t->scrollPosition() / max : 0;
  thumb_->setY(trackSpan() * std::clamp(pos, 0.0, 1.0));
  // Nothing to scroll: the thumb fills the track and reads as idle.
  thumb_->setAlpha(max > 0 ? 1.0 : 0.35);
}

bool ScrollBar::handlePointer(const PointerEvent& e) {
  Scrollable* t = target();
  if (!t) return false;
  Point local = worldTransform().inverse().apply(e.stage);
  double max = t->scrollMaximum();
  auto moveThumbTo = [&](double top) {
    double span = trackSpan();
    // A thumb that fills the track has no travel, and top / span would divide by zero.
    if (span <= 0 || max <= 0) return;
    t->setScrollPosition(std::clamp(top / span, 0.0, 1.0) * max);
    sync();
  };
  switch (e.type) {
    case PointerEvent::Type::Down: {
      double top = thumb_->y(), h = thumbHeight();
      if (local.y >= top && local.y < top + h) {
        draggingThumb_ = true;
        // Keeps the grabbed point under the pointer: pressed at 60 with the top at 50, a move to
        // 90 puts the top at 80.
        grabOffset_ = local.y - top;
      } else {
        double page = t->scrollPage();
        double p = t->scrollPosition() + (local.y < top ? -page : page);
        t->setScrollPosition(std::clamp(p, 0.0, max));
        sync();
      }
      return true;
    }
    case PointerEvent::Type::Move:
      if (draggingThumb_) moveThumbTo(local.y - grabOffset_);
      return draggingThumb_;
    case PointerEvent::Type::Up:
      draggingThumb_ = false;
      return true;
    case PointerEvent::Type::Wheel:
      t->setScrollPosition(std::clamp(t->scrollPosition() - e.wheel, 0.0, max));
      sync();
      return true;
  }
  return false;
}

}  // namespace platform

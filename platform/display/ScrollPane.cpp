/*
 * Scrolls one content element by moving it up inside a clipped viewport. The wheel, content drags
 * and the bar all end in setScrollPosition(), which clamps, moves the content and syncs the bar.
 * The maximum is measured from the content on demand, so update() must run after the content
 * changes size, to show or hide the bar and bring the position back into range.
 */
#include "platform/display/ScrollPane.h"

#include <algorithm>
#include <cmath>

#include "platform/display/ScrollBar.h"

namespace platform {
namespace {
constexpr double kBarWidth = 14;
constexpr double kWheelStep = 40;  // stage units per wheel notch
constexpr double kDragSlop = 6;    // a press that moves less is still a click
}  // namespace

ScrollPane::ScrollPane(double width, double height)
    : Element(ElementKind::ScrollPane), width_(width), height_(height) {
  viewport_ = &add<Element>();
  viewport_->setName("viewport");
  viewport_->setClip(Rect{0, 0, width, height});
  bar_ = &add<ScrollBar>(kBarWidth, height);
  bar_->setName("scrollbar");
  bar_->setX(width - kBarWidth);
  // Binding syncs at once, which reads scrollMaximum() and through it viewport_, so the viewport
  // must exist by now.
  bar_->bind(this, this);
}

void ScrollPane::setContent(Element& content) {
  while (viewport_->numChildren()) viewport_->childAt(0)->remove();
  content.reparentTo(*viewport_);
  content.setPosition(0, 0);
  scroll_ = 0;
  update();
}

Element* ScrollPane::content() const {
  return viewport_->numChildren() ? viewport_->childAt(0) : nullptr;
}

double ScrollPane::contentHeight() const {
  Element* c = content();
  // In the content's own units from its top, so scrolling does not change it.
  return c ? std::max(0.0, c->subtreeBounds().bottom()) : 0;
}

double ScrollPane::scrollMaximum() const {
  return std::max(0.0, contentHeight() - height_);
}

void ScrollPane::setScrollPosition(double p) {
  scroll_ = std::clamp(p, 0.0, scrollMaximum());
  // Only the drawn offset is rounded; scroll_ keeps its fraction, so small steps still add up.
  if (Element* c = content()) c->setY(-std::round(scroll_));
  bar_->sync();
}

void ScrollPane::update() {
  bar_->setVisible(scrollMaximum() > 0);
  setScrollPosition(scroll_);
}

bool ScrollPane::handlePointer(const PointerEvent& e) {
  switch (e.type) {
    case PointerEvent::Type::Down:
      pressed_ = true;
      dragging_ = false;
      pressY_ = e.stage.y;
      pressScroll_ = scroll_;
      return false;
    case PointerEvent::Type::Move: {
      if (!pressed_) return false;
      Affine t = worldTransform();
      // Stage units covered by one local vertical unit. At scale 0.5, a 10-unit move on the stage
      // scrolls by 20.
      double scale = std::hypot(t.c, t.d);
      double dy = (e.stage.y - pressY_) / (scale > 0 ? scale : 1);
      if (!dragging_ && std::fabs(dy) >= kDragSlop) dragging_ = true;
      // Measured from the press, not the last move, so clamping at an end leaves no drift when the
      // pointer comes back.
      if (dragging_) setScrollPosition(pressScroll_ - dy);
      return dragging_;
    }
    case PointerEvent::Type::Up:
      pressed_ = false;
      dragging_ = false;
      return false;
    case PointerEvent::Type::Wheel:
      setScrollPosition(scroll_ - e.wheel * kWheelStep);
      return true;
  }
  return false;
}

}  // namespace platform

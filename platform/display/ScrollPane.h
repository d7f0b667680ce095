#pragma once
// Shows a container through a fixed viewport, scrolled by the wheel, by
// dragging the content, or by its scroll bar.

#include "platform/display/Element.h"
#include "platform/display/Scrollable.h"

namespace platform {

class ScrollBar;

class ScrollPane final : public Element, public Scrollable {
 public:
  ScrollPane(double width, double height);

  /// Moves `content` out of its parent into the viewport, at the top.
  void setContent(Element& content);
  Element* content() const;
  /// Measures the content again (after rows were added or removed).
  void update();

  double viewWidth() const { return width_; }
  double viewHeight() const { return height_; }
  Rect localBounds() const override { return {0, 0, width_, height_}; }

  double scrollPosition() const override { return scroll_; }
  double scrollMaximum() const override;
  double scrollPage() const override { return height_; }
  void setScrollPosition(double p) override;

  bool wantsPointer() const override { return true; }
  bool wantsWheel() const override { return true; }
  bool handlePointer(const PointerEvent& e) override;

 private:
  double contentHeight() const;

  double width_, height_;
  Element* viewport_;
  ScrollBar* bar_;
  double scroll_ = 0;
  bool pressed_ = false;
  bool dragging_ = false;
  double pressY_ = 0, pressScroll_ = 0;
};

}  // namespace platform

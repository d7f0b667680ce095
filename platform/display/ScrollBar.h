#pragma once
// A vertical scroll bar that moves something scrollable: drag the thumb, click
// the track to move a page.

#include "platform/display/Element.h"
#include "platform/display/Scrollable.h"

namespace platform {

class Shape;

class ScrollBar final : public Element {
 public:
  ScrollBar(double width, double height);

  /// The bar follows and moves `target`, which must outlive the binding (a
  /// sibling field in the same module, or the pane that owns the bar).
  void bind(Scrollable* target, Element* targetElement);
  Scrollable* target() const;
  /// Redraws the thumb for the target's current position.
  void sync();

  Rect localBounds() const override { return {0, 0, width_, height_}; }
  bool wantsPointer() const override { return true; }
  bool handlePointer(const PointerEvent& e) override;

 private:
  double thumbHeight() const;
  double trackSpan() const;

  double width_, height_;
  Shape* track_;
  Shape* thumb_;
  Scrollable* target_ = nullptr;
  Ref<Element> targetElement_;
  bool draggingThumb_ = false;
  double grabOffset_ = 0;
};

}  // namespace platform

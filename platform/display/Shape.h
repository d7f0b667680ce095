/*
 * Holds the size, fill, corner radius and optional stroke of a rectangle, and reports each change
 * made through a setter by calling touch() after storing it.
 */
#pragma once
// A filled, optionally rounded rectangle; its reference point is its top-left corner.

#include <cstdint>
#include <optional>

#include "platform/display/Element.h"

namespace platform {

class Shape final : public Element {
 public:
  Shape(double w, double h, std::uint32_t fill, double fillAlpha = 1, double radius = 0)
      : Element(ElementKind::Shape),
        w_(w),
        h_(h),
        fill_(fill),
        fillAlpha_(fillAlpha),
        radius_(radius) {}

  Rect localBounds() const override { return {0, 0, w_, h_}; }
  double width() const { return w_; }
  double height() const { return h_; }
  std::uint32_t fill() const { return fill_; }
  double fillAlpha() const { return fillAlpha_; }
  double radius() const { return radius_; }
  std::optional<std::uint32_t> stroke() const { return stroke_; }

  // The radius stays as constructed: a scroll thumb made 14 wide with radius 7 keeps that radius
  // at any height.
  void setSize(double w, double h) {
    w_ = w, h_ = h;
    touch();
  }
  // Leaving out alpha makes the fill opaque again; the previous alpha is not kept.
  void setFill(std::uint32_t rgb, double alpha = 1) {
    fill_ = rgb, fillAlpha_ = alpha;
    touch();
  }
  void setStroke(std::optional<std::uint32_t> rgb) {
    stroke_ = rgb;
    touch();
  }

 private:
  double w_, h_;
  std::uint32_t fill_;
  double fillAlpha_;
  double radius_;
  // Empty until setStroke() gives a colour; passing nullopt clears it.
  std::optional<std::uint32_t> stroke_;
};

}  // namespace platform

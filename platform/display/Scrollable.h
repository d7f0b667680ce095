#pragma once

namespace platform {

/// Something a scroll bar can move: a position from 0 to a maximum, a page size.
class Scrollable {
 public:
  virtual ~Scrollable() = default;
  virtual double scrollPosition() const = 0;
  virtual double scrollMaximum() const = 0;
  virtual double scrollPage() const = 0;
  virtual void setScrollPosition(double p) = 0;
};

}  // namespace platform

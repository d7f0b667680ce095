#pragma once
// Tweens of an element's opacity, scale and position over a time in seconds.

#include <cstdint>
#include <optional>
#include <vector>

#include "platform/core/Clock.h"
#include "platform/core/Ease.h"
#include "platform/core/Scope.h"
#include "platform/display/Element.h"

namespace platform {

struct TweenTarget {
  std::optional<double> alpha = {}, scaleX = {}, scaleY = {}, x = {}, y = {};
};

class Tweens {
 public:
  using TweenId = std::uint64_t;

  explicit Tweens(const Clock& clock) : clock_(clock) {}
  ~Tweens();
  Tweens(const Tweens&) = delete;
  Tweens& operator=(const Tweens&) = delete;

  /// Moves each given property from the value it has now to the target, starting
  /// at once. Ends early, silently, when the element goes or the scope is cancelled.
  TweenId start(Element& element, const TweenTarget& to, double seconds, Ease ease,
                Scope* scope = nullptr);
  void cancel(TweenId id);
  bool active() const { return !tweens_.empty(); }
  std::size_t count() const { return tweens_.size(); }
  /// Sets every tween's values for the clock's current time; finished ones end
  /// exactly on their targets.
  void step();

 private:
  struct Tween {
    TweenId id;
    Ref<Element> element;
    TweenTarget from, to;
    Micros start, duration;
    Ease ease;
    ScopedWork work;
  };
  void drop(std::size_t i);

  const Clock& clock_;
  std::vector<Tween> tweens_;
  TweenId nextId_ = 1;
};

}  // namespace platform

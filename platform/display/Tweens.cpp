/*
 * Animates element properties against a clock: start() records the present values and time, and
 * step() has to be called repeatedly to write the eased values in between. A tween is dropped when
 * its time is up, its element is gone or cancel() finds its id. Tweens of the same property run
 * side by side, and the one started later writes last.
 */
#include "platform/display/Tweens.h"

#include <algorithm>

namespace platform {

Tweens::~Tweens() = default;

Tweens::TweenId Tweens::start(Element& element, const TweenTarget& to, double seconds, Ease ease,
                              Scope* scope) {
  // 0 means that nothing was started; real ids begin at 1.
  if (scope && scope->cancelled()) return 0;
  Tween t;
  t.id = nextId_++;
  t.element = Ref<Element>(&element);
  t.to = to;
  if (to.alpha) t.from.alpha = element.alpha();
  if (to.scaleX) t.from.scaleX = element.scaleX();
  if (to.scaleY) t.from.scaleY = element.scaleY();
  if (to.x) t.from.x = element.x();
  if (to.y) t.from.y = element.y();
  t.start = clock_.now();
  t.duration = static_cast<Micros>(std::max(0.0, seconds) * 1e6);
  t.ease = ease;
  // Cancels by id because drop() shifts the positions of later tweens.
  t.work = ScopedWork(scope, [this, id = t.id] { cancel(id); });
  tweens_.push_back(std::move(t));
  return tweens_.back().id;
}

void Tweens::drop(std::size_t i) {
  tweens_.erase(tweens_.begin() + static_cast<std::ptrdiff_t>(i));
}

void Tweens::cancel(TweenId id) {
  for (std::size_t i = 0; i < tweens_.size(); ++i)
    if (tweens_[i].id == id) return drop(i);
}

void Tweens::step() {
  Micros now = clock_.now();
  for (std::size_t i = 0; i < tweens_.size();) {
    Tween& t = tweens_[i];
    Element* e = t.element.get();
    if (!e) {
      drop(i);
      continue;
    }
    // A zero duration finishes at the first step. With 0.5 seconds in all and 125000 microseconds
    // gone, u is 0.25 before easing.
    double u = t.duration > 0 ? static_cast<double>(now - t.start) / t.duration : 1.0;
    bool done = u >= 1;
    double f = done ? 1.0 : applyEase(t.ease, std::max(0.0, u));
    auto mix = [&](const std::optional<double>& a, const std::optional<double>& b) {
      return *a + (*b - *a) * f;
    };
    if (t.to.alpha) e->setAlpha(mix(t.from.alpha, t.to.alpha));
    if (t.to.scaleX) e->setScaleX(mix(t.from.scaleX, t.to.scaleX));
    if (t.to.scaleY) e->setScaleY(mix(t.from.scaleY, t.to.scaleY));
    if (t.to.x) e->setX(mix(t.from.x, t.to.x));
    if (t.to.y) e->setY(mix(t.from.y, t.to.y));
    if (done)
      drop(i);
    else
      ++i;
  }
}

}  // namespace platform

#pragma once
// Drives the runtime through time: frames 30 times a second, timers at their
// due times, input as it comes, and no work at all while nothing moves.

#include <cstdint>
#include <functional>
#include <optional>

#include "platform/core/Clock.h"

namespace platform {

class Backend;
class ManualClock;
class Runtime;

/// Frame k falls at floor(k·1000/30) ms after the origin: steps of 33, 33, 34 ms.
class FrameGrid {
 public:
  explicit FrameGrid(Micros origin = 0) : origin_(origin) {}
  Micros next() const { return at(index_ + 1); }
  void advance() { ++index_; }
  /// Moves past every frame due by `now`; returns how many that was.
  std::uint64_t catchUp(Micros now);
  std::uint64_t index() const { return index_; }

 private:
  Micros at(std::uint64_t k) const { return origin_ + static_cast<Micros>(k * 1000 / 30) * 1000; }
  Micros origin_;
  std::uint64_t index_ = 0;
};

/// Moves a virtual clock to `target`: timers fire at their due times and frames
/// step at theirs; timers due within a step fire first, in due order.
void advanceVirtual(Runtime& rt, ManualClock& clock, FrameGrid& grid, Micros target);
/// Moves a virtual clock on by exactly n frame steps.
void stepVirtualFrames(Runtime& rt, ManualClock& clock, FrameGrid& grid, std::uint64_t n);

struct LoopOptions {
  std::optional<std::uint64_t> maxFrames;  ///< end after this many frames
  std::function<void()> onFirstFrame;      ///< after the first frame reached the screen
};

/// Real time: waits for the next deadline or input, redraws only what changed.
void runRealTime(Runtime& rt, Backend& backend, const Clock& clock, const LoopOptions& options);
/// Virtual time as fast as it can go, frame after frame, until exit.
void runVirtualTime(Runtime& rt, Backend& backend, ManualClock& clock, FrameGrid& grid,
                    const LoopOptions& options);

}  // namespace platform

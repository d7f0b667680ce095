#include "platform/app/MainLoop.h"

#include <algorithm>
#include <limits>

#include "platform/backend/Backend.h"
#include "platform/module/Runtime.h"

namespace platform {
namespace {
constexpr std::uint64_t kMaxCatchUp = 4;  // a longer stall is not replayed
}

std::uint64_t FrameGrid::catchUp(Micros now) {
  std::uint64_t before = index_;
  if (now - origin_ > 0) {
    // Jump near the answer first: after a long idle stretch there are many frames.
    auto guess = static_cast<std::uint64_t>((now - origin_) * 30 / 1000000);
    if (guess > index_ + 2) index_ = guess - 2;
  }
  while (next() <= now) ++index_;
  return index_ - before;
}

void advanceVirtual(Runtime& rt, ManualClock& clock, FrameGrid& grid, Micros target) {
  for (;;) {
    Micros frameAt = grid.next();
    Micros timerAt = rt.scheduler().nextDue().value_or(std::numeric_limits<Micros>::max());
    Micros next = std::min(frameAt, timerAt);
    if (next > target) break;
    clock.set(next);
    while (rt.scheduler().fireNext(next)) {
      rt.events().drain();
      rt.collect();
    }
    if (frameAt == next) {
      grid.advance();
      rt.stepFrame(1);
      rt.collect();
    }
    rt.events().drain();
    rt.collect();
    if (rt.exitRequested()) return;
  }
  clock.set(target);
  rt.events().drain();
  rt.collect();
}

void stepVirtualFrames(Runtime& rt, ManualClock& clock, FrameGrid& grid, std::uint64_t n) {
  for (std::uint64_t i = 0; i < n && !rt.exitRequested(); ++i)
    advanceVirtual(rt, clock, grid, grid.next());
}

void runRealTime(Runtime& rt, Backend& backend, const Clock& clock, const LoopOptions& options) {
  // The first frame is due at once, so the first picture is not a frame late.
  FrameGrid grid(clock.now() - 33334);
  rt.events().setWaker([&backend] { backend.wake(); });
  rt.input().setClipboard([&backend] { return backend.clipboardText(); });
  rt.input().setCursorListener([&backend](Cursor c) { backend.setCursor(c); });
  bool first = true;
  while (!rt.exitRequested()) {
    rt.runDue();
    rt.collect();
    if (backend.pumpInput(rt.input())) rt.requestExit();
    if (rt.exitRequested()) break;
    Micros now = clock.now();
    bool stepped = false;
    if (grid.next() <= now) {
      std::uint64_t passed = grid.catchUp(now);
      // Idle frames are only counted: there is nothing to step.
      if (rt.busy()) {
        rt.stepFrame(static_cast<int>(std::min(passed, kMaxCatchUp)));
        stepped = true;
      }
      rt.collect();
    }
    // While frames run, what timers and input change between two of them shows
    // with the next: one draw a frame, and a picture turning at every frame is
    // never caught between two and taken for one at rest.
    if (stepped || !rt.busy() || first) backend.present(rt.stage());
    if (first && rt.frameCount() > 0) {
      first = false;
      if (options.onFirstFrame) options.onFirstFrame();
    }
    if (options.maxFrames && grid.index() >= *options.maxFrames) break;
    std::optional<Micros> deadline = rt.scheduler().nextDue();
    if (rt.busy() || options.maxFrames)
      deadline = deadline ? std::min(*deadline, grid.next()) : grid.next();
    if (!rt.events().empty()) continue;
    backend.waitUntil(deadline);
  }
  rt.events().setWaker(nullptr);
}

void runVirtualTime(Runtime& rt, Backend& backend, ManualClock& clock, FrameGrid& grid,
                    const LoopOptions& options) {
  rt.input().setClipboard([&backend] { return backend.clipboardText(); });
  while (!rt.exitRequested()) {
    if (options.maxFrames && grid.index() >= *options.maxFrames) break;
    stepVirtualFrames(rt, clock, grid, 1);
    backend.present(rt.stage());
  }
}

}  // namespace platform

#pragma once
// Time enters the runtime through one clock: the system clock for play, a
// manual clock for tests and scripts.

#include <cstdint>

namespace platform {

/// Microseconds on a monotonic time line.
using Micros = std::int64_t;
constexpr Micros ms(std::int64_t m) {
  return m * 1000;
}

struct LocalTime {
  int year = 1970;
  int month = 1;  ///< 1 to 12
  int day = 1;    ///< 1 to 31
  int hour = 0;
  int minute = 0;
  int second = 0;
  int millisecond = 0;
  int weekday = 4;  ///< 0 Sunday to 6 Saturday
};

class Clock {
 public:
  virtual ~Clock() = default;
  virtual Micros now() const = 0;
  virtual LocalTime localTime() const = 0;
};

class SystemClock final : public Clock {
 public:
  Micros now() const override;
  LocalTime localTime() const override;
};

/// A clock that moves only when told. Its local time runs on from a set start by
/// the time the clock has moved since.
class ManualClock final : public Clock {
 public:
  Micros now() const override { return now_; }
  LocalTime localTime() const override;

  void set(Micros t) {
    if (t > now_) now_ = t;
  }
  void advance(Micros d) { now_ += d; }
  /// Fixes the local date and time as of the clock's current reading.
  void setLocalTime(const LocalTime& t);

 private:
  Micros now_ = 0;
  LocalTime base_{2024, 3, 5, 14, 7, 0, 0, 2};
  Micros baseAt_ = 0;
};

/// The local time `elapsed` after `start`, with the weekday worked out again.
LocalTime addToLocalTime(const LocalTime& start, Micros elapsed);

}  // namespace platform

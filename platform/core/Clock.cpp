/*
 * Reads elapsed time from the steady clock and dates from the system clock, so setting the wall
 * time does not move timers. Dates pass through std::tm both ways, and the manual clock works its
 * date out on request from a base and the time moved since.
 */
#include "platform/core/Clock.h"

#include <chrono>
#include <ctime>

namespace platform {
namespace {
LocalTime fromTm(const std::tm& tm, int millisecond) {
  LocalTime lt;
  lt.year = tm.tm_year + 1900;
  lt.month = tm.tm_mon + 1;
  lt.day = tm.tm_mday;
  lt.hour = tm.tm_hour;
  lt.minute = tm.tm_min;
  lt.second = tm.tm_sec;
  lt.millisecond = millisecond;
  lt.weekday = tm.tm_wday;
  return lt;
}
}  // namespace

Micros SystemClock::now() const {
  using namespace std::chrono;
  return duration_cast<microseconds>(steady_clock::now().time_since_epoch()).count();
}

LocalTime SystemClock::localTime() const {
  using namespace std::chrono;
  auto t = system_clock::now();
  std::time_t secs = system_clock::to_time_t(t);
  std::tm tm{};
  localtime_r(&secs, &tm);
  return fromTm(tm,
                static_cast<int>(duration_cast<milliseconds>(t.time_since_epoch()).count() % 1000));
}

LocalTime ManualClock::localTime() const {
  return addToLocalTime(base_, now_ - baseAt_);
}

void ManualClock::setLocalTime(const LocalTime& t) {
  base_ = t;
  // The base and this reading belong together: elapsed time counts from here, so an unmoved clock
  // gives back the date just set.
  baseAt_ = now_;
}

LocalTime addToLocalTime(const LocalTime& start, Micros elapsed) {
  std::tm tm{};
  tm.tm_year = start.year - 1900;
  tm.tm_mon = start.month - 1;
  tm.tm_mday = start.day;
  tm.tm_hour = start.hour;
  tm.tm_min = start.minute;
  tm.tm_sec = start.second;
  // Whole seconds carry over: 999 ms plus 2,500,000 µs is 3499 ms, which adds 3 seconds and leaves
  // 499 ms.
  std::int64_t totalMs = start.millisecond + elapsed / 1000;
  tm.tm_sec += static_cast<int>(totalMs / 1000);
  // timegm normalises the fields without a time zone getting in the way.
  std::time_t secs = timegm(&tm);
  std::tm out{};
  gmtime_r(&secs, &out);
  return fromTm(out, static_cast<int>(totalMs % 1000));
}

}  // namespace platform

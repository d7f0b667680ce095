#pragma once
// Catches the diagnostic lines written while it lives, instead of stderr.

#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Log.h"

namespace golvix::test {

class LogCapture {
 public:
  LogCapture();
  ~LogCapture();
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;

  /// Lines at `level` or above, in order.
  std::vector<std::string> lines(platform::LogLevel level = platform::LogLevel::Warn) const;
  /// How many lines at `level` or above hold `text`.
  int count(std::string_view text, platform::LogLevel level = platform::LogLevel::Warn) const;

 private:
  platform::LogLevel previous_;
};

}  // namespace golvix::test

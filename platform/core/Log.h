#pragma once
// Diagnostic lines for developers. They are never shown to the player.

#include <sstream>
#include <string>
#include <string_view>

namespace platform {

enum class LogLevel { Debug = 0, Info = 1, Warn = 2, Error = 3, Silent = 4 };

/// Lines below this level are dropped. Default: Info.
void setLogLevel(LogLevel level);
LogLevel logLevel();

/// The program's name, which starts every line on stderr.
void setLogName(std::string_view name);

/// Tests capture what would go to stderr.
using LogSink = void (*)(LogLevel, std::string_view line);
void setLogSink(LogSink sink);  // nullptr restores stderr

void writeLog(LogLevel level, std::string_view line);

template <class... Args>
void log(LogLevel level, const Args&... args) {
  if (level < logLevel()) return;
  std::ostringstream out;
  (out << ... << args);
  writeLog(level, out.str());
}

template <class... Args>
void logDebug(const Args&... a) {
  log(LogLevel::Debug, a...);
}
template <class... Args>
void logInfo(const Args&... a) {
  log(LogLevel::Info, a...);
}
template <class... Args>
void logWarn(const Args&... a) {
  log(LogLevel::Warn, a...);
}
template <class... Args>
void logError(const Args&... a) {
  log(LogLevel::Error, a...);
}

}  // namespace platform

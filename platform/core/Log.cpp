/*
 * Sends each line to the installed sink, or to stderr without one. Level and sink are atomics, so
 * threads may log while they change; filtering by level happens in log(), not here.
 */
#include "platform/core/Log.h"

#include <atomic>
#include <cstdio>
#include <string>

namespace platform {
namespace {
std::atomic<LogLevel> gLevel{LogLevel::Info};
std::atomic<LogSink> gSink{nullptr};
// Set once at start, before any other thread logs.
std::string gName = "platform";

const char* levelName(LogLevel level) {
  switch (level) {
    case LogLevel::Debug:
      return "debug";
    case LogLevel::Info:
      return "info";
    case LogLevel::Warn:
      return "warning";
    case LogLevel::Error:
      return "error";
    case LogLevel::Silent:
      break;
  }
  return "";
}
}  // namespace

void setLogLevel(LogLevel level) {
  gLevel = level;
}
LogLevel logLevel() {
  return gLevel;
}
void setLogName(std::string_view name) {
  gName = std::string(name);
}
void setLogSink(LogSink sink) {
  gSink = sink;
}

void writeLog(LogLevel level, std::string_view line) {
  // One load serves both test and call, so a sink removed meanwhile cannot become a null call.
  if (LogSink sink = gSink.load()) {
    sink(level, line);
    return;
  }
  // The explicit length is needed because a string_view need not end in a null.
  std::fprintf(stderr, "%s: %s: %.*s\n", gName.c_str(), levelName(level),
               static_cast<int>(line.size()), line.data());
}

}  // namespace platform

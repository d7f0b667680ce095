/*
 * Installs a log sink that copies lines into a list shared by the whole process, under a mutex as
 * lines may come from several threads. The constructor empties the list, lowers the level to Debug
 * and then installs the sink, and the destructor undoes the last two. Two captures alive at once
 * would share the list, and the second would clear the first one's lines.
 */
#include "tests/support/LogCapture.h"

#include <mutex>
#include <utility>

namespace golvix::test {

using platform::LogLevel;

namespace {
std::mutex gMutex;
std::vector<std::pair<LogLevel, std::string>> gLines;

void capture(LogLevel level, std::string_view line) {
  std::lock_guard lock(gMutex);
  gLines.emplace_back(level, std::string(line));
}
}  // namespace

LogCapture::LogCapture() : previous_(platform::logLevel()) {
  {
    std::lock_guard lock(gMutex);
    gLines.clear();
  }
  platform::setLogLevel(LogLevel::Debug);
  platform::setLogSink(capture);
}

LogCapture::~LogCapture() {
  // The sink is cleared to null rather than to an earlier one, while the level goes back to its
  // old value.
  platform::setLogSink(nullptr);
  platform::setLogLevel(previous_);
}

std::vector<std::string> LogCapture::lines(LogLevel level) const {
  std::lock_guard lock(gMutex);
  std::vector<std::string> out;
  for (const auto& [l, text] : gLines)
    if (l >= level) out.push_back(text);
  return out;
}

int LogCapture::count(std::string_view text, LogLevel level) const {
  int n = 0;
  // A line that holds the text twice still counts once.
  for (const auto& line : lines(level)) n += line.find(text) != std::string::npos;
  return n;
}

}  // namespace golvix::test

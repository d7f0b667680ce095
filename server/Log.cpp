#include "server/Log.h"

#include <ctime>
#include <mutex>
#include <string>

#include <unistd.h>

namespace rank {

void logLine(std::string_view message) {
  static std::mutex mutex;
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y-%m-%d %H:%M:%S", &local);
  std::string line = std::string(stamp) + " golvix-rank: ";
  // Library messages (libpq's among them) come with new lines of their own.
  while (!message.empty() && (message.back() == '\n' || message.back() == ' ')) {
    message.remove_suffix(1);
  }
  for (char c : message) line += c == '\n' || c == '\t' ? ' ' : c;
  line += '\n';
  std::lock_guard lock(mutex);
  // One write per line keeps lines whole when stderr is shared with other processes.
  std::size_t done = 0;
  while (done < line.size()) {
    ssize_t n = ::write(STDERR_FILENO, line.data() + done, line.size() - done);
    if (n <= 0) return;
    done += static_cast<std::size_t>(n);
  }
}

}  // namespace rank

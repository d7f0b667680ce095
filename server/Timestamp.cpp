/*
 * Formats the clock's time as UTC text, to the second, for storing with entries.
 */
#include "server/Timestamp.h"

#include <ctime>

namespace rank {

std::string utcNow() {
  std::time_t now = std::time(nullptr);
  std::tm utc{};
  gmtime_r(&now, &utc);
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &utc);
  return text;
}

}  // namespace rank

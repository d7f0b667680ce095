#pragma once
// The service's diagnostic lines, on standard error. They never carry a query
// string, an e-mail address or a number: callers pass only what is safe to keep.

#include <string_view>

namespace rank {

/// Writes one line, with the local time in front, whole even when threads log at once.
void logLine(std::string_view message);

}  // namespace rank

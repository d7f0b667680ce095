#pragma once

#include <string>

namespace rank {

/// The time now in UTC, as "2024-03-05T14:07:09Z": when an entry was recorded.
std::string utcNow();

}  // namespace rank

#pragma once
// The one schema both databases hold, and the statements both run.

namespace rank::schema {

/// The tables, in statements each database runs as they stand.
extern const char* const kCreate[];
extern const int kCreateCount;

/// The ranking order: best total first, then the place recorded first.
extern const char* const kTop;
/// The same order, cut to the first places: the one parameter is how many.
extern const char* const kTopLimited;

}  // namespace rank::schema

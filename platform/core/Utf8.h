#pragma once
// UTF-8 text, read and cut at character boundaries.

#include <cstddef>
#include <string>
#include <string_view>

namespace platform {

/// UTF-8 helpers. They never fail: a byte that does not start a valid sequence counts as
/// one character of its own, so every index stays usable even on damaged text.
namespace utf8 {

inline constexpr char32_t kReplacement = 0xFFFD;

struct Decoded {
  char32_t codepoint;  ///< kReplacement when the bytes are not valid UTF-8
  std::size_t length;  ///< bytes used, at least 1 (0 only past the end)
  bool valid;
};

/// The character starting at byte `i`. Overlong forms, surrogates, values past U+10FFFF,
/// cut-off sequences and stray continuation bytes come back invalid, one byte long.
Decoded decode(std::string_view s, std::size_t i);
/// Appends the UTF-8 form of `cp` (kReplacement for surrogates and values past U+10FFFF).
void append(std::string& out, char32_t cp);
bool isValid(std::string_view s);
/// `s` with every invalid byte replaced by U+FFFD.
std::string sanitize(std::string_view s);
std::size_t codepointCount(std::string_view s);

/// `i` moved back to the start of the character it falls in; clamped to s.size().
std::size_t floorBoundary(std::string_view s, std::size_t i);
/// Start of the next character after the one at `i` (s.size() at the end).
std::size_t nextBoundary(std::string_view s, std::size_t i);
/// Start of the character before `i` (0 at the start).
std::size_t prevBoundary(std::string_view s, std::size_t i);

}  // namespace utf8

}  // namespace platform

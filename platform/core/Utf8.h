#pragma once
// UTF-8 text, read and cut at character boundaries.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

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

// Grapheme clusters: what a reader takes for one character, such as a letter with its
// accents, an emoji with its skin tone and joiners, or a flag. Invalid bytes each count
// as one. The boundaries follow Unicode's rules (UAX #29, through ICU).

std::size_t graphemeCount(std::string_view s);
/// Every cluster boundary in order, 0 and s.size() included.
std::vector<std::size_t> graphemeBoundaries(std::string_view s);
/// Start of the cluster after the one at `i` (s.size() at the end).
std::size_t nextGrapheme(std::string_view s, std::size_t i);
/// Start of the cluster before `i` (0 at the start).
std::size_t prevGrapheme(std::string_view s, std::size_t i);
/// `i` moved back to the start of the cluster it falls in; clamped to s.size().
std::size_t floorGrapheme(std::string_view s, std::size_t i);

/// Whether `cp` draws something: letters, marks, digits, punctuation, symbols and
/// spaces. Control and format characters (zero-width spaces and joiners, the
/// byte-order mark, direction overrides), line and paragraph separators, private-use,
/// unassigned and other default-ignorable codepoints do not.
bool isPrintable(char32_t cp);
/// The invisible pieces that join what stands before them into one character:
/// variation selectors, the zero-width joiner and tag characters.
bool joinsCharacter(char32_t cp);
/// A space of any width (Unicode's space separators: U+0020, U+00A0, U+3000, ...).
bool isBlank(char32_t cp);
/// `s` with only its printable characters; line feeds stay, for the caller to judge. The
/// invisible pieces of a character stay inside the character they build: variation
/// selectors after their base, and the zero-width joiner and tag characters inside an
/// emoji sequence ("👩‍👧", a subdivision flag). `before` is the text `s` goes after
/// (typing goes one piece at a time): pieces at the start of `s` may join its end.
std::string printableOnly(std::string_view s, std::string_view before = {});

}  // namespace utf8

}  // namespace platform

#pragma once
// The editing model behind an input field: text, caret, selection and the rules on
// what the player may type. No drawing and no fonts; TextField owns one.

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

}  // namespace utf8

class TextEditor {
 public:
  /// Always valid UTF-8.
  const std::string& text() const { return text_; }
  /// Replaces the text from code: no restriction or length limit applies, and it is not an
  /// edit. The caret goes to the end with nothing selected. Invalid bytes become U+FFFD.
  void setText(std::string_view utf8);

  /// Byte index, always at a character boundary.
  std::size_t caret() const { return caret_; }
  /// The other end of the selection; equal to caret() when nothing is selected.
  std::size_t anchor() const { return anchor_; }
  bool hasSelection() const { return anchor_ != caret_; }
  std::size_t selectionBegin() const { return anchor_ < caret_ ? anchor_ : caret_; }
  std::size_t selectionEnd() const { return anchor_ < caret_ ? caret_ : anchor_; }
  std::string selectedText() const;

  bool multiline() const { return multiline_; }
  /// Multi-line fields take "\n"; single-line ones drop line breaks from what is typed.
  void setMultiline(bool v) { multiline_ = v; }
  bool readOnly() const { return readOnly_; }
  /// A read-only field refuses every edit but still moves the caret and selects.
  void setReadOnly(bool v) { readOnly_ = v; }

  /// Characters the player may type, e.g. "a-zA-Z0-9_@. " or "0-9": single characters and
  /// ranges of codepoints; "\\-" is a hyphen and "\\\\" a backslash. Empty: anything.
  /// The text already in the field is left as it is.
  void setRestrict(std::string_view allowed);
  /// Whether typing `cp` is allowed (restriction, control characters, line breaks).
  bool accepts(char32_t cp) const;
  /// Most characters (codepoints) the player can bring the text to; 0 = no limit.
  int maxChars() const { return maxChars_; }
  void setMaxChars(int n) { maxChars_ = n > 0 ? n : 0; }

  // Player input. Each returns true when the text changed, so the field sends its change
  // notice; moving the caret alone never does.

  /// Typing or a paste: replaces the selection with the characters of `utf8` that are
  /// accepted and fit under maxChars(). "\r\n" and "\r" arrive as "\n"; invalid bytes are
  /// dropped. When nothing is accepted the field, selection included, stays as it was.
  bool insertText(std::string_view utf8);
  /// Deletes the selection, or else the character before the caret.
  bool backspace();
  /// Deletes the selection, or else the character after the caret.
  bool deleteForward();

  /// Without `extend`, a selection collapses to its left end; with it, the selection grows.
  bool moveLeft(bool extend);
  /// Without `extend`, a selection collapses to its right end.
  bool moveRight(bool extend);
  /// To the start of the line (of the text in single-line fields).
  bool home(bool extend);
  /// To the end of the line (of the text in single-line fields).
  bool end(bool extend);
  bool selectAll();
  /// Clamped to the text and moved back to a character boundary.
  bool setCaret(std::size_t index, bool extend);

 private:
  struct Range {
    char32_t first, last;
  };
  bool moveTo(std::size_t index, bool extend);
  void eraseSelection();

  std::string text_;
  std::size_t caret_ = 0, anchor_ = 0;
  std::vector<Range> restrict_;
  int maxChars_ = 0;
  bool multiline_ = false, readOnly_ = false;
};

}  // namespace platform

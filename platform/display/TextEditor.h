#pragma once
// The editing model behind an input field: text, caret, selection and the rules on
// what the player may type. No drawing and no fonts; TextField owns one.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Utf8.h"

namespace platform {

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
  /// Whether typing `cp` is allowed: within the restriction, a line break only in
  /// multi-line fields, and nothing that draws nothing (utf8::isPrintable), except the
  /// invisible pieces that insertText keeps inside the character they build.
  bool accepts(char32_t cp) const;
  /// Most characters the player can bring the text to, counted as a reader sees them
  /// (grapheme clusters: "é" with a combining accent, or a family emoji, is one); 0 = no
  /// limit. A character is taken whole or not at all.
  int maxChars() const { return maxChars_; }
  void setMaxChars(int n) { maxChars_ = n > 0 ? n : 0; }

  // Player input. Each returns true when the text changed, so the field sends its change
  // notice; moving the caret alone never does.

  /// Typing or a paste: replaces the selection with the characters of `utf8` that are
  /// accepted and fit under maxChars(). "\r\n" and "\r" arrive as "\n"; invalid bytes are
  /// dropped. When nothing is accepted the field, selection included, stays as it was.
  bool insertText(std::string_view utf8);
  /// Deletes the selection, or else the character (grapheme cluster) before the caret.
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
  /// Clamped to the text and moved back to the start of the character it falls in.
  bool setCaret(std::size_t index, bool extend);

 private:
  struct Range {
    char32_t first, last;
  };
  bool moveTo(std::size_t index, bool extend);
  void eraseSelection();
  /// The longest start of `add`, cut between characters, that keeps the text within
  /// maxChars() once it replaces the selection.
  std::string_view fitting(std::string_view add) const;

  std::string text_;
  std::size_t caret_ = 0, anchor_ = 0;
  std::vector<Range> restrict_;
  int maxChars_ = 0;
  bool multiline_ = false, readOnly_ = false;
};

}  // namespace platform

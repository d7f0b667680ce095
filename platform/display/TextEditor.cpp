/*
 * Edits a UTF-8 text held with a caret and a selection anchor, both byte offsets, which are equal
 * when nothing is selected. Typed input passes accepts(), then a check against the text before it,
 * then the length limit, and only then replaces the selection. Deleting without a selection first
 * stretches one over a single grapheme, so all removal goes through eraseSelection(). Editing
 * calls return whether the text changed; moving calls return false.
 */
#include "platform/display/TextEditor.h"

#include <algorithm>

#include "platform/core/Log.h"

namespace platform {

namespace {
bool isControl(char32_t cp) {
  return cp < 0x20 || (cp >= 0x7F && cp <= 0x9F);
}
}  // namespace

void TextEditor::setText(std::string_view utf8) {
  // Typing rules do not apply here: restrict, the length limit and read-only are not checked.
  text_ = utf8::sanitize(utf8);
  caret_ = anchor_ = text_.size();
}

std::string TextEditor::selectedText() const {
  return text_.substr(selectionBegin(), selectionEnd() - selectionBegin());
}

void TextEditor::setRestrict(std::string_view allowed) {
  struct Token {
    char32_t cp;
    bool escaped;
  };
  // Escapes are resolved first, so that an escaped hyphen cannot form a range: a-z\- allows a to z
  // and the hyphen. A backslash at the very end stands for itself.
  std::vector<Token> tokens;
  for (std::size_t i = 0; i < allowed.size();) {
    bool escaped = allowed[i] == '\\' && i + 1 < allowed.size();
    if (escaped) ++i;
    utf8::Decoded d = utf8::decode(allowed, i);
    tokens.push_back({d.codepoint, escaped});
    i += d.length;
  }
  restrict_.clear();
  for (std::size_t i = 0; i < tokens.size();) {
    // A hyphen needs a token on both sides to mean a range; in "a-" it is an ordinary character.
    bool range = i + 2 < tokens.size() && tokens[i + 1].cp == U'-' && !tokens[i + 1].escaped;
    if (!range) {
      restrict_.push_back({tokens[i].cp, tokens[i].cp});
      ++i;
      continue;
    }
    char32_t a = tokens[i].cp, b = tokens[i + 2].cp;
    if (a > b) {
      logWarn("text field restrict \"", allowed,
              "\": range written backwards, taken as if reversed");
      std::swap(a, b);
    }
    restrict_.push_back({a, b});
    i += 3;
  }
}

bool TextEditor::accepts(char32_t cp) const {
  // Decided before the restrict list, which therefore can neither allow nor block line breaks.
  if (cp == U'\n') return multiline_;
  if (isControl(cp)) return false;
  if (!utf8::isPrintable(cp) && !utf8::joinsCharacter(cp)) return false;
  if (restrict_.empty()) return true;
  return std::any_of(restrict_.begin(), restrict_.end(),
                     [cp](const Range& r) { return cp >= r.first && cp <= r.last; });
}

void TextEditor::eraseSelection() {
  std::size_t b = selectionBegin();
  text_.erase(b, selectionEnd() - b);
  caret_ = anchor_ = b;
}

bool TextEditor::insertText(std::string_view input) {
  if (readOnly_) return false;
  std::string typed;
  for (std::size_t i = 0; i < input.size();) {
    utf8::Decoded d = utf8::decode(input, i);
    std::size_t at = i;
    i += d.length;
    if (!d.valid) continue;
    char32_t cp = d.codepoint;
    if (cp == U'\r') {
      // CR LF and a lone CR both count as one line break, so "a\r\nb" is stored as "a\nb", or as
      // "ab" in a single-line field.
      if (i < input.size() && input[i] == '\n') ++i;
      cp = U'\n';
    }
    if (!accepts(cp)) continue;
    if (cp == U'\n')
      typed += '\n';
    else
      typed.append(input.substr(at, d.length));
  }
  // Joiners and selectors are judged by the character they stand in, which may
  // have begun before the caret.
  std::string printable =
      utf8::printableOnly(typed, std::string_view(text_).substr(0, selectionBegin()));
  std::string_view add = maxChars_ > 0 ? fitting(printable) : std::string_view(printable);
  // Returning before the erase keeps the selected text when nothing of the input is usable.
  if (add.empty()) return false;
  eraseSelection();
  text_.insert(caret_, add);
  caret_ = anchor_ = caret_ + add.size();
  return true;
}

std::string_view TextEditor::fitting(std::string_view add) const {
  // The selection is left out of the count because it will be replaced. With limit 5 and "ell"
  // selected in "hello", typing "abcd" inserts "abc".
  std::string_view before = std::string_view(text_).substr(0, selectionBegin());
  std::string_view after = std::string_view(text_).substr(selectionEnd());
  auto limit = static_cast<std::size_t>(maxChars_);
  // Counted in the whole text: a typed accent joins the letter before it and costs
  // nothing, while half an emoji would be a character of its own.
  std::string whole;
  auto shown = [&](std::size_t n) {
    whole.assign(before).append(add.substr(0, n)).append(after);
    return utf8::graphemeCount(whole);
  };
  std::size_t best = 0;
  std::vector<std::size_t> cuts = utf8::graphemeBoundaries(add);
  for (std::size_t k = 1; k < cuts.size() && shown(cuts[k]) <= limit; ++k) best = cuts[k];
  return add.substr(0, best);
}

bool TextEditor::backspace() {
  if (readOnly_) return false;
  if (hasSelection()) {
    eraseSelection();
    return true;
  }
  if (caret_ == 0) return false;
  anchor_ = utf8::prevGrapheme(text_, caret_);
  eraseSelection();
  return true;
}

bool TextEditor::deleteForward() {
  if (readOnly_) return false;
  if (hasSelection()) {
    eraseSelection();
    return true;
  }
  if (caret_ >= text_.size()) return false;
  anchor_ = utf8::nextGrapheme(text_, caret_);
  eraseSelection();
  return true;
}

// The index is stored unchecked, so it must lie on a grapheme boundary; setCaret() rounds
// arbitrary offsets down first.
bool TextEditor::moveTo(std::size_t index, bool extend) {
  caret_ = index;
  if (!extend) anchor_ = caret_;
  return false;
}

bool TextEditor::moveLeft(bool extend) {
  if (!extend && hasSelection()) return moveTo(selectionBegin(), false);
  return moveTo(utf8::prevGrapheme(text_, caret_), extend);
}

bool TextEditor::moveRight(bool extend) {
  if (!extend && hasSelection()) return moveTo(selectionEnd(), false);
  return moveTo(utf8::nextGrapheme(text_, caret_), extend);
}

bool TextEditor::home(bool extend) {
  std::size_t start = 0;
  if (multiline_ && caret_ > 0) {
    // Searching from before the caret skips a break right at it. In "ab\ncd", caret 5 gives start
    // 3 and caret 2 gives 0.
    std::size_t nl = text_.rfind('\n', caret_ - 1);
    if (nl != std::string::npos) start = nl + 1;
  }
  return moveTo(start, extend);
}

bool TextEditor::end(bool extend) {
  std::size_t stop = text_.size();
  // On the last line find() returns npos, the largest size_t, so min() picks the end of the text.
  if (multiline_) stop = std::min(stop, text_.find('\n', caret_));
  return moveTo(stop, extend);
}

bool TextEditor::selectAll() {
  anchor_ = 0;
  caret_ = text_.size();
  return false;
}

bool TextEditor::setCaret(std::size_t index, bool extend) {
  return moveTo(utf8::floorGrapheme(text_, index), extend);
}

}  // namespace platform

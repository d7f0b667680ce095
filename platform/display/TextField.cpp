/*
 * Holds a box of text whose content and caret live in a TextEditor, splits it into lines with
 * layoutLines(), and turns keys, typed text and pointer presses into edits, selection and
 * scrolling. Whatever alters the look goes through changed(), which can drop the cached lines,
 * bumps the version and calls the scroll listener. Player edits go through userEdited(), which
 * also brings the caret into view and then runs the change handler. Dropped lines are rebuilt when
 * lines() is next called.
 */
#include "platform/display/TextField.h"

#include <algorithm>
#include <cmath>

#include "platform/display/Stage.h"
#include "platform/display/TextEditor.h"
#include "platform/display/TextLayout.h"

namespace platform {

TextField::TextField(bool input)
    : Element(input ? ElementKind::Input : ElementKind::Text),
      input_(input),
      editor_(std::make_unique<TextEditor>()) {
  if (!input) editor_->setReadOnly(true);
}

TextField::~TextField() = default;

const std::string& TextField::text() const {
  return editor_->text();
}

void TextField::setText(std::string text) {
  // Setting the same text again keeps the caret, selection and scroll; different text puts the
  // caret at the end but shows the start.
  if (text == editor_->text()) return;
  editor_->setText(text);
  scrollV_ = 1;
  scrollH_ = 0;
  changed(true);
}

void TextField::setStyle(const TextStyle& style) {
  if (style == style_) return;
  style_ = style;
  changed(true);
}

void TextField::setColor(std::uint32_t rgb) {
  if (rgb == style_.color) return;
  style_.color = rgb;
  changed(false);
}

void TextField::setSize(double w, double h) {
  if (w == width_ && h == height_) return;
  width_ = w;
  height_ = h;
  changed(true);
}

void TextField::setMultiline(bool v) {
  if (v == multiline_) return;
  multiline_ = v;
  editor_->setMultiline(v);
  changed(true);
}

void TextField::setWrap(bool v) {
  if (v == wrap_) return;
  wrap_ = v;
  // layoutLines() ignores wrap in single-line text, so wrapping turns multi-line on. Turning wrap
  // off leaves the field multi-line.
  if (v) setMultiline(true);
  changed(true);
}

bool TextField::editable() const {
  return input_ && !editor_->readOnly();
}
bool TextField::readOnly() const {
  return editor_->readOnly();
}

void TextField::setReadOnly(bool v) {
  if (!input_) return;
  editor_->setReadOnly(v);
  if (v && stage() && stage()->focus() == this) stage()->setFocus(nullptr);
  changed(false);
}

void TextField::setSelectable(bool v) {
  selectable_ = v;
  if (!v) editor_->setCaret(editor_->caret(), false);
  changed(false);
}

void TextField::setRestrict(std::string_view allowed) {
  editor_->setRestrict(allowed);
}
void TextField::setMaxChars(int n) {
  editor_->setMaxChars(n);
}

void TextField::setOnChange(std::function<void()> handler, Scope* scope) {
  onChange_ = scope ? std::function<void()>(scope->guard(std::move(handler))) : std::move(handler);
}

std::size_t TextField::caret() const {
  return editor_->caret();
}
std::size_t TextField::selectionBegin() const {
  return std::min(editor_->anchor(), editor_->caret());
}
std::size_t TextField::selectionEnd() const {
  return std::max(editor_->anchor(), editor_->caret());
}

void TextField::setSelection(std::size_t anchor, std::size_t caret) {
  // The first call collapses the selection onto the anchor and the second stretches it to the
  // caret, so their order matters.
  editor_->setCaret(anchor, false);
  editor_->setCaret(caret, true);
  keepCaretInView();
  changed(false);
}

double TextField::measure(std::string_view s) const {
  FontSource* fonts = stage() ? stage()->fonts() : nullptr;
  // Without fonts each byte counts as half the font size: 10 bytes at size 12 give 60.
  if (!fonts) return static_cast<double>(s.size()) * style_.size * 0.5;
  return fonts->measure(style_, s);
}

// Returns the cache itself, so its contents change at the next rebuild. Without fonts it is never
// marked valid and each call lays the text out again.
const std::vector<TextField::Line>& TextField::lines() const {
  if (!layoutValid_) {
    auto spans = layoutLines(editor_->text(), multiline_, wrap_, width_ - 2 * padding(),
                             [this](std::string_view s) { return measure(s); });
    lines_.clear();
    for (const auto& sp : spans) lines_.push_back({sp.begin, sp.end});
    if (lines_.empty()) lines_.push_back({0, 0});
    // Measures need the stage's fonts; off the stage the layout is a guess.
    layoutValid_ = stage() && stage()->fonts();
  }
  return lines_;
}

std::string TextField::lineText(std::size_t i) const {
  const auto& ls = lines();
  if (i >= ls.size()) return {};
  return editor_->text().substr(ls[i].begin, ls[i].end - ls[i].begin);
}

int TextField::visibleLineCount() const {
  double lh = style_.lineHeight();
  if (lh <= 0) return 1;
  // The 0.01 keeps rounding from losing a line that just fits. An input field 100 high with
  // 22-unit lines gives 88.01 / 22, so 4.
  return std::max(1, static_cast<int>(std::floor((height_ - 2 * padding() + 0.01) / lh)));
}

int TextField::maxScrollV() const {
  int n = static_cast<int>(lines().size());
  // The last page is a full one: 10 lines with 4 visible stop at 7, showing 7 to 10.
  return std::max(1, n - visibleLineCount() + 1);
}

void TextField::setScrollV(int line) {
  line = std::clamp(line, 1, maxScrollV());
  if (line == scrollV_) return;
  scrollV_ = line;
  changed(false);
}

void TextField::setScrollPosition(double p) {
  setScrollV(static_cast<int>(std::lround(p)) + 1);
}

void TextField::changed(bool layout) {
  // The lines are invalidated first because maxScrollV() lays them out again. At the top there is
  // nothing to clamp, so the layout waits until it is asked for.
  if (layout) layoutValid_ = false;
  if (layout && scrollV_ > 1) scrollV_ = std::min(scrollV_, maxScrollV());
  ++textVersion_;
  touch();
  if (scrollListener_) scrollListener_();
}

void TextField::userEdited() {
  changed(true);
  keepCaretInView();
  if (onChange_) {
    auto h = onChange_;  // the handler may replace itself
    h();
  }
}

void TextField::keepCaretInView() {
  if (!multiline_) {
    double inner = width_ - 2 * padding();
    const std::string& t = editor_->text();
    double full = measure(t);
    double old = scrollH_;
    if (full <= inner) {
      scrollH_ = 0;
    } else {
      double caretX = measure(std::string_view(t).substr(0, editor_->caret()));
      // Leaves 2 units for the caret at the right edge. With 188 units inside and the caret at the
      // end of a 300-unit text, the scroll becomes 114, which is also the upper limit of the
      // clamp.
      if (caretX - scrollH_ > inner - 2) scrollH_ = caretX - inner + 2;
      if (caretX < scrollH_) scrollH_ = caretX;
      scrollH_ = std::clamp(scrollH_, 0.0, full - inner + 2);
    }
    if (scrollH_ != old) changed(false);
    return;
  }
  const auto& ls = lines();
  std::size_t c = editor_->caret();
  // Ends as the last line that begins at or before the caret, so a caret among blanks dropped by a
  // wrap belongs to the line before them.
  int line = 0;
  for (std::size_t i = 0; i < ls.size(); ++i)
    if (c >= ls[i].begin) line = static_cast<int>(i);
  int first = scrollV_ - 1;
  int visible = visibleLineCount();
  // Scrolls just far enough: with 4 lines visible, moving down to row 5 (from 0) sets scrollV to
  // 3, which shows rows 2 to 5.
  if (line < first)
    setScrollV(line + 1);
  else if (line >= first + visible)
    setScrollV(line - visible + 2);
}

void TextField::focusChanged(bool focused) {
  focused_ = focused;
  // While a pointer press is held the caret stays where it is; otherwise gaining focus moves it to
  // the end and clears the selection.
  if (focused && !dragging_) editor_->setCaret(editor_->text().size(), false);
  changed(false);
  keepCaretInView();
}

// The result tells whether the field handles the key, not whether the text changed: Backspace at
// the start still returns true. A read-only input can still move and select, since the editor
// itself refuses edits.
bool TextField::handleKey(const KeyEvent& key, const std::function<std::string()>& clipboard) {
  if (!input_) return false;
  auto& ed = *editor_;
  bool changedText = false;
  const std::string& k = key.key;
  if (key.ctrl && (k == "A" || k == "a")) {
    ed.selectAll();
  } else if (key.ctrl && (k == "V" || k == "v")) {
    changedText = ed.insertText(clipboard ? clipboard() : std::string());
  } else if (k == "Backspace") {
    changedText = ed.backspace();
  } else if (k == "Delete") {
    changedText = ed.deleteForward();
  } else if (k == "Left") {
    ed.moveLeft(key.shift);
  } else if (k == "Right") {
    ed.moveRight(key.shift);
  } else if (k == "Home") {
    ed.home(key.shift);
  } else if (k == "End") {
    ed.end(key.shift);
  } else if ((k == "Return" || k == "Enter" || k == "Keypad Enter") && multiline_) {
    changedText = ed.insertText("\n");
  } else {
    return false;
  }
  if (changedText) {
    userEdited();
  } else {
    changed(false);
    keepCaretInView();
  }
  return true;
}

void TextField::handleTextInput(std::string_view utf8) {
  if (!editable()) return;
  if (editor_->insertText(utf8)) userEdited();
}

// Points above or below the text clamp to the first or last line; lines() is never empty, so one
// exists. With scrollV 3, padding 6 and 20-unit lines, y = 50 gives row 2 + 2 = 4, counted from 0.
std::size_t TextField::indexAt(Point local) const {
  const auto& ls = lines();
  double lh = style_.lineHeight();
  int row = scrollV_ - 1 + static_cast<int>(std::floor((local.y - padding()) / (lh > 0 ? lh : 1)));
  row = std::clamp(row, 0, static_cast<int>(ls.size()) - 1);
  const Line& line = ls[static_cast<std::size_t>(row)];
  std::string_view text(editor_->text());
  std::string_view lineView = text.substr(line.begin, line.end - line.begin);
  double inner = width_ - 2 * padding();
  double lineWidth = measure(lineView);
  double offset = style_.align == TextStyle::Align::Center  ? (inner - lineWidth) / 2
                  : style_.align == TextStyle::Align::Right ? inner - lineWidth
                                                            : 0;
  if (!multiline_ && scrollH_ > 0) offset = -scrollH_;  // a long line, scrolled
  double x = local.x - padding() - offset;
  return line.begin + caretFromX(lineView, x, [this](std::string_view s) { return measure(s); });
}

bool TextField::handlePointer(const PointerEvent& e) {
  // Comes before the input check so that plain text scrolls with the wheel too.
  if (e.type == PointerEvent::Type::Wheel) {
    setScrollV(scrollV_ - static_cast<int>(e.wheel));
    return true;
  }
  if (!input_ || !selectable_) return false;
  Point local = worldTransform().inverse().apply(e.stage);
  switch (e.type) {
    case PointerEvent::Type::Down:
      dragging_ = true;
      editor_->setCaret(indexAt(local), false);
      changed(false);
      return false;
    case PointerEvent::Type::Move:
      if (dragging_) {
        editor_->setCaret(indexAt(local), true);
        changed(false);
      }
      return false;  // selecting text is no reason to drop the click
    case PointerEvent::Type::Up:
      dragging_ = false;
      return false;
    case PointerEvent::Type::Wheel:
      break;
  }
  return false;
}

}  // namespace platform

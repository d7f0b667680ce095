#pragma once
// Text fields: single or multi-line, word wrap, colour, alignment, UTF-8.
// Input fields add typing, the caret and selection, accepted characters and a
// change notice for the player's own edits.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/display/Element.h"
#include "platform/display/FontSource.h"
#include "platform/display/Scrollable.h"

namespace platform {

class TextEditor;

struct KeyEvent {
  std::string key;  ///< SDL key name: "Backspace", "Left", "A", "Tab", ...
  bool ctrl = false, shift = false, alt = false;
  bool repeat = false;  ///< sent again by a key held down
};

class TextField : public Element, public Scrollable {
 public:
  /// `input`: the player can type into it.
  explicit TextField(bool input = false);
  ~TextField() override;

  const std::string& text() const;
  /// Sets the text from code: no restriction applies and no change notice goes out.
  void setText(std::string text);

  const TextStyle& style() const { return style_; }
  void setStyle(const TextStyle& style);
  std::uint32_t color() const { return style_.color; }
  void setColor(std::uint32_t rgb);

  double width() const { return width_; }
  double height() const { return height_; }
  void setSize(double w, double h);
  bool multiline() const { return multiline_; }
  bool wrap() const { return wrap_; }
  void setMultiline(bool v);
  void setWrap(bool v);

  Rect localBounds() const override { return {0, 0, width_, height_}; }

  /// Lines as laid out at the style's size: byte ranges of text().
  struct Line {
    std::size_t begin, end;
  };
  const std::vector<Line>& lines() const;
  std::string lineText(std::size_t i) const;
  /// First line shown, from 1.
  int scrollV() const { return scrollV_; }
  void setScrollV(int line);
  int maxScrollV() const;
  int visibleLineCount() const;

  // Scrollable: positions are lines.
  double scrollPosition() const override { return scrollV_ - 1; }
  double scrollMaximum() const override { return maxScrollV() - 1; }
  double scrollPage() const override { return visibleLineCount(); }
  void setScrollPosition(double p) override;

  // --- Input -------------------------------------------------------------------
  bool isInput() const { return input_; }
  /// Takes focus and typing (an input field that is not read-only).
  bool editable() const;
  bool readOnly() const;
  void setReadOnly(bool v);
  bool selectable() const { return selectable_; }
  void setSelectable(bool v);
  void setRestrict(std::string_view allowed);
  void setMaxChars(int n);
  void setBackground(std::optional<std::uint32_t> rgb) { background_ = rgb, touch(); }
  void setBorder(std::optional<std::uint32_t> rgb) { border_ = rgb, touch(); }
  std::optional<std::uint32_t> background() const { return background_; }
  std::optional<std::uint32_t> border() const { return border_; }

  /// Runs after each edit the player makes (typing, deleting, pasting).
  void setOnChange(std::function<void()> handler, Scope* scope = nullptr);

  std::size_t caret() const;
  std::size_t selectionBegin() const;
  std::size_t selectionEnd() const;
  void setSelection(std::size_t anchor, std::size_t caret);
  bool focused() const { return focused_; }

  /// Keyboard input while focused; true when the key was used.
  bool handleKey(const KeyEvent& key, const std::function<std::string()>& clipboard);
  void handleTextInput(std::string_view utf8);

  bool handlePointer(const PointerEvent& e) override;
  bool wantsPointer() const override { return input_ && selectable_; }
  bool wantsWheel() const override { return multiline_ && maxScrollV() > 1; }

  /// How far a single line that is wider than its box is scrolled left, so that
  /// the caret stays in view.
  double scrollH() const { return scrollH_; }
  /// Text inset from the box, in stage units.
  double padding() const { return input_ ? 6 : 2; }
  /// Counts changes that alter how the text looks, for the renderer.
  std::uint64_t textVersion() const { return textVersion_; }

  /// Called by the scroll bar bound to this field when it wants to know of scrolls.
  void setScrollListener(std::function<void()> listener) { scrollListener_ = std::move(listener); }

 private:
  friend class Stage;
  void focusChanged(bool focused);
  void changed(bool layout);
  void userEdited();
  void keepCaretInView();
  double measure(std::string_view s) const;
  std::size_t indexAt(Point local) const;

  bool input_;
  std::unique_ptr<TextEditor> editor_;
  TextStyle style_;
  double width_ = 200, height_ = 30;
  bool multiline_ = false, wrap_ = false;
  bool selectable_ = true;
  bool focused_ = false;
  bool dragging_ = false;
  int scrollV_ = 1;
  double scrollH_ = 0;
  std::optional<std::uint32_t> background_, border_;
  std::function<void()> onChange_;
  std::function<void()> scrollListener_;
  mutable std::vector<Line> lines_;
  mutable bool layoutValid_ = false;
  std::uint64_t textVersion_ = 1;
};

}  // namespace platform

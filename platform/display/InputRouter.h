#pragma once
// Turns pointer and keyboard input, in stage coordinates, into clicks, focus,
// typing and drags on the display tree. The back ends feed it; tests too.

#include <functional>
#include <string>
#include <string_view>

#include "platform/display/Element.h"
#include "platform/display/TextField.h"

namespace platform {

class Stage;

enum class Cursor { Arrow, Hand, Text };

/// The modifier keys held down.
struct Modifiers {
  bool shift = false, ctrl = false, alt = false;
};

class InputRouter {
 public:
  explicit InputRouter(Stage& stage) : stage_(stage) {}

  void pointerMove(Point p);
  /// `held`: the modifier keys down at the press, which the click it starts
  /// can ask for.
  void pointerDown(Point p, Modifiers held = {});
  void pointerUp(Point p);
  void wheel(Point p, double lines);
  /// Tab moves focus; then the focused field, the focused button (Enter or
  /// Space presses it) and the stage's key handlers, newest first, get the key.
  /// A printable key belongs to the focused field, which gets its text as text
  /// input. True when something used the key.
  bool key(const KeyEvent& key);
  void textInput(std::string_view utf8);

  Stage& stage() const { return stage_; }
  Cursor cursor() const { return cursor_; }
  Point pointer() const { return pointer_; }
  /// The modifier keys held at the press of the click being handled (none
  /// once it is over): what a click handler asks to tell Shift+click from a click.
  Modifiers pressModifiers() const { return pressModifiers_; }

  /// What Ctrl+V pastes.
  void setClipboard(std::function<std::string()> source) { clipboard_ = std::move(source); }
  /// Told when the cursor over the stage should change.
  void setCursorListener(std::function<void(Cursor)> listener) {
    cursorListener_ = std::move(listener);
  }

  /// The topmost shown element under p that takes the pointer, or null.
  static Element* hitTest(Element& root, Point p);
  /// Where a click at p lands: the hit, or its outermost ancestor that takes
  /// its children's clicks as its own.
  static Element* clickTarget(Element& root, Point p);
  /// A button: it takes clicks and shows the hand over it.
  static bool isButton(const Element& e);
  /// A click at the middle of `e` would act on it: it is shown, nothing covers
  /// it there, and no other button or field inside it takes the click.
  static bool reachable(Element& e);

 private:
  void updateCursor(Point p);

  Stage& stage_;
  Ref<Element> pressed_;
  Ref<Element> captured_;
  bool dragged_ = false;
  Point pointer_;
  Modifiers pressModifiers_;
  Cursor cursor_ = Cursor::Arrow;
  std::function<std::string()> clipboard_;
  std::function<void(Cursor)> cursorListener_;
};

}  // namespace platform

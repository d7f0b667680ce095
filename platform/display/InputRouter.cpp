/*
 * Turns pointer and key input into calls on the tree. A press stores its click target in pressed_
 * and may let an element on the way up capture the pointer; moves go to that one, and the release
 * clicks only if it meets the same target without a drag. Both are held as Ref, so an element
 * destroyed meanwhile reads as null. Keys are offered to Tab handling, the focused field, the
 * focused button and the stage's handlers, in that order.
 */
#include "platform/display/InputRouter.h"

#include "platform/core/Utf8.h"
#include "platform/display/Stage.h"

namespace platform {
namespace {

bool takesPointer(const Element& e) {
  return e.visible() && e.present() && e.alpha() > 0 && e.mouseEnabled();
}

// The point is in e's own coordinates and is converted again for each child. Children are tried
// from the top down and before e itself, and may be hit outside e's bounds unless a clip forbids
// it. An element with empty bounds is not hit itself.
Element* hit(Element& e, Point local) {
  if (e.clip() && !e.clip()->contains(local)) return nullptr;
  for (std::size_t i = e.numChildren(); i-- > 0;) {
    Element* c = e.childAt(i);
    if (!takesPointer(*c)) continue;
    Affine inv = c->localTransform().inverse();
    if (Element* h = hit(*c, inv.apply(local))) return h;
  }
  Rect own = e.localBounds();
  if (!own.empty() && own.contains(local)) return &e;
  return nullptr;
}

Element* clickHandlerFor(Element* target) {
  for (Element* e = target; e; e = e->parent())
    if (e->hasClickHandler()) return e;
  return nullptr;
}

bool isPrintable(const KeyEvent& k) {
  if (k.ctrl || k.alt) return false;
  if (k.key == "Space") return true;
  std::string_view name = k.key;
  // "Keypad 5" becomes "5" and counts as printable; "Keypad Enter" becomes "Enter" and does not.
  if (name.rfind("Keypad ", 0) == 0) name.remove_prefix(7);
  // One character: its text comes as text input.
  return !name.empty() && utf8::nextBoundary(name, 0) == name.size();
}

bool pressesButton(const KeyEvent& k) {
  return !k.ctrl && !k.alt &&
         (k.key == "Return" || k.key == "Enter" || k.key == "Keypad Enter" || k.key == "Space");
}

}  // namespace

bool InputRouter::isButton(const Element& e) {
  return e.hasClickHandler() && e.handCursor();
}

bool InputRouter::reachable(Element& e) {
  Stage* stage = e.stage();
  if (!stage || !e.shown()) return false;
  Rect b = e.worldBounds();
  if (b.empty()) return false;
  // Climbs from whatever a click at the middle would land on. A label inside the button leads up
  // to it, while a covering element elsewhere in the tree never does.
  for (Element* x = clickTarget(*stage, b.center()); x; x = x->parent()) {
    if (x == &e) return true;
    if (x->hasClickHandler()) return false;
    if (auto* f = dynamic_cast<TextField*>(x); f && f->editable()) return false;
  }
  return false;
}

Element* InputRouter::hitTest(Element& root, Point p) {
  if (!takesPointer(root)) return nullptr;
  Affine toLocal = root.worldTransform().inverse();
  return hit(root, toLocal.apply(p));
}

Element* InputRouter::clickTarget(Element& root, Point p) {
  Element* h = hitTest(root, p);
  Element* target = h;
  // The climb does not stop at the first match, so the outermost ancestor with mouseChildren off
  // wins.
  for (Element* e = h; e; e = e->parent())
    if (!e->mouseChildren() && e != h) target = e;
  return target;
}

void InputRouter::updateCursor(Point p) {
  Cursor c = Cursor::Arrow;
  if (Element* t = clickTarget(stage_, p)) {
    // The nearest element decides: an editable field inside a hand-cursor panel still shows the
    // text cursor.
    for (Element* e = t; e; e = e->parent()) {
      if (e->handCursor()) {
        c = Cursor::Hand;
        break;
      }
      if (auto* f = dynamic_cast<TextField*>(e); f && f->editable()) {
        c = Cursor::Text;
        break;
      }
    }
  }
  if (c != cursor_) {
    cursor_ = c;
    if (cursorListener_) cursorListener_(c);
  }
}

void InputRouter::pointerMove(Point p) {
  pointer_ = p;
  if (Element* c = captured_.get()) {
    // Only a move that the captured element takes counts as a drag. Without a capture, the pointer
    // may wander off and come back and the release still clicks.
    if (c->handlePointer({Element::PointerEvent::Type::Move, p})) dragged_ = true;
  }
  updateCursor(p);
}

void InputRouter::pointerDown(Point p, Modifiers held) {
  pointer_ = p;
  pressModifiers_ = held;
  stage_.setKeyboardInUse(false);
  Element* target = clickTarget(stage_, p);
  pressed_ = Ref<Element>(target);
  captured_.reset();
  dragged_ = false;
  TextField* field = nullptr;
  for (Element* e = target; e; e = e->parent()) {
    // Tested before wantsPointer(), so a field that captures the pointer itself still gets the
    // focus. If no field is found, the null passed to setFocus() below clears it.
    if (!field)
      if (auto* f = dynamic_cast<TextField*>(e); f && f->editable()) field = f;
    if (e->wantsPointer()) {
      captured_ = Ref<Element>(e);
      break;
    }
  }
  stage_.setFocus(field);
  if (Element* c = captured_.get()) c->handlePointer({Element::PointerEvent::Type::Down, p});
}

void InputRouter::pointerUp(Point p) {
  pointer_ = p;
  if (Element* c = captured_.get()) c->handlePointer({Element::PointerEvent::Type::Up, p});
  captured_.reset();
  // Read after the Up event, so an element destroyed by that handler is not clicked.
  Element* pressed = pressed_.get();
  pressed_.reset();
  if (pressed && !dragged_ && clickTarget(stage_, p) == pressed) {
    if (Element* h = clickHandlerFor(pressed)) h->click();
  }
  // Cleared only after click(), because the handler may ask for pressModifiers().
  pressModifiers_ = {};
  updateCursor(p);
}

void InputRouter::wheel(Point p, double lines) {
  stage_.setKeyboardInUse(false);
  // Uses the raw hit and not clickTarget(), so a scroller inside an element that takes its
  // children's clicks still gets the wheel.
  for (Element* e = hitTest(stage_, p); e; e = e->parent()) {
    if (e->wantsWheel()) {
      Element::PointerEvent ev{Element::PointerEvent::Type::Wheel, p};
      ev.wheel = lines;
      e->handlePointer(ev);
      return;
    }
  }
}

bool InputRouter::key(const KeyEvent& key) {
  stage_.setKeyboardInUse(true);
  if (key.key == "Tab" && !key.ctrl && !key.alt) {
    stage_.focusNext(key.shift);
    return true;
  }
  if (TextField* f = stage_.focus()) {
    if (!f->shown()) {
      stage_.setFocus(nullptr);
    } else {
      // With no clipboard set, a source of empty text is passed, since calling an empty
      // std::function throws.
      if (f->handleKey(key, clipboard_ ? clipboard_ : std::function<std::string()>([] {
                         return std::string();
                       })))
        return true;
      // Typed into the field, never also an answer or a press.
      if (isPrintable(key)) return true;
    }
  }
  // A key held down repeats for typing, not for pressing.
  if (key.repeat) return false;
  if (Element* b = stage_.focusedButton()) {
    // Checked at each key, since the button may have been hidden or covered after it got the
    // focus. The key then goes on to the stage's handlers.
    if (!reachable(*b) || !b->hasClickHandler()) {
      stage_.setFocusedButton(nullptr);
    } else if (pressesButton(key)) {
      b->click();
      return true;
    }
  }
  return stage_.dispatchKey(key);
}

void InputRouter::textInput(std::string_view utf8) {
  if (TextField* f = stage_.focus(); f && f->shown()) f->handleTextInput(utf8);
}

}  // namespace platform

// Keys on the display tree: Tab among fields and buttons, Enter or Space on the
// focused button, shortcuts and key handlers by scope, newest first, printable
// keys kept by a focused field, and what the stage says takes keys now.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/core/Scope.h"
#include "platform/display/InputRouter.h"
#include "platform/display/Shape.h"
#include "platform/display/Stage.h"
#include "platform/display/TextField.h"
#include "platform/module/Slot.h"

namespace platform {
namespace {

/// A stage with its input, and what was pressed on it.
struct Keys {
  Stage stage;
  // Refers to stage, so it must stay declared after it.
  InputRouter input{stage};
  std::vector<std::string> pressed;

  /// A button as the screens make them: a click handler and the hand.
  Shape& button(const std::string& name, double x, double y, Element* parent = nullptr) {
    Shape& s = (parent ? *parent : static_cast<Element&>(stage)).add<Shape>(100, 50, 0x1E6FD9);
    s.setName(name);
    s.setPosition(x, y);
    // Tab stops only at buttons that show the hand and have a click handler; the cases below take
    // away one of the two at a time.
    s.setHandCursor(true);
    s.setOnClick([this, name] { pressed.push_back(name); });
    return s;
  }
  TextField& field(const std::string& name, double y) {
    auto& f = stage.add<TextField>(true);
    f.setName(name);
    f.setSize(300, 40);
    f.setPosition(400, y);
    return f;
  }
  /// A key as a window sends it, then the moment between events.
  void press(const std::string& key, bool shift = false) {
    KeyEvent k;
    k.key = key;
    k.shift = shift;
    input.key(k);
    // Also the point where the stage tells its listeners about changed key targets, which the last
    // test counts.
    stage.collectRemoved();
  }
  // Fields and buttons hold the focus in separate places on the stage; the field is asked first,
  // and an empty name means that neither has it.
  std::string focused() {
    if (TextField* f = stage.focus()) return f->name();
    if (Element* b = stage.focusedButton()) return b->name();
    return "";
  }
  // Records the focus after each press, so a list longer than the number of stops also shows the
  // wrap-around.
  std::vector<std::string> tabOrder(int presses, bool backwards = false) {
    std::vector<std::string> out;
    for (int i = 0; i < presses; ++i) {
      press("Tab", backwards);
      out.push_back(focused());
    }
    return out;
  }
};

// Keys is a plain struct apart from the fixture so that the table test can make a fresh stage for
// each of its cases.
class KeysTest : public ::testing::Test, public Keys {};

TEST_F(KeysTest, TabGoesThroughFieldsAndButtonsAClickWouldReachInDisplayOrder) {
  using Order = std::vector<std::string>;
  struct Case {
    const char* what;
    std::function<void(Keys&)> setUp;
    Order forwards, backwards;
  };
  // The first case has three stops and four presses, so the fourth is back at the first stop.
  // Going backwards with nothing focused starts at the last stop.
  const Case cases[] = {
      {"fields and buttons alike",
       [](Keys& t) {
         t.field("nome", 10);
         t.button("avancar", 0, 100);
         t.field("numero", 200);
       },
       {"nome", "avancar", "numero", "nome"},
       {"numero", "avancar", "nome", "numero"}},
      {"a disabled button (no handler) and a decoration without the hand are no stops",
       [](Keys& t) {
         t.button("a", 0, 0);
         t.button("disabled", 0, 100).clearOnClick();
         t.button("noHand", 0, 200).setHandCursor(false);
         t.button("b", 0, 300);
       },
       {"a", "b", "a"},
       {"b", "a", "b"}},
      {"what a veil covers is skipped, what lies on it is not",
       [](Keys& t) {
         t.button("underTheVeil", 0, 0);
         t.field("underToo", 10);
         // Covers the whole area of the two added before it. What is added after it lies on top
         // and stays reachable.
         t.stage.add<Shape>(800, 600, 0x000000);
         t.button("sim", 200, 300);
         t.button("nao", 400, 300);
       },
       {"sim", "nao", "sim"},
       {"nao", "sim", "nao"}},
      {"a slot kept out of Tab traversal is skipped",
       [](Keys& t) {
         Slot& slot = t.stage.add<Slot>();
         slot.setTabChildren(false);
         t.button("answer", 0, 0, &slot);
         t.button("home", 600, 0);
       },
       {"home", "home"},
       {"home", "home"}},
      {"hidden and transparent buttons are skipped",
       [](Keys& t) {
         t.button("hidden", 0, 0).hide();
         t.button("clear", 0, 100).setAlpha(0);
         t.button("shown", 0, 200);
       },
       {"shown", "shown"},
       {"shown", "shown"}},
  };
  for (const auto& c : cases) {
    Keys t;
    c.setUp(t);
    EXPECT_EQ(t.tabOrder(static_cast<int>(c.forwards.size())), c.forwards) << c.what;
    // Drops the focus the forward run left, so that the backward run starts from none.
    t.stage.setFocus(nullptr);
    EXPECT_EQ(t.tabOrder(static_cast<int>(c.backwards.size()), true), c.backwards) << c.what;
  }
}

TEST_F(KeysTest, EnterOrSpacePressTheFocusedButtonAndPointerUseHidesTheKeyboardState) {
  button("ok", 0, 0);
  button("other", 200, 0);
  EXPECT_FALSE(stage.keyboardInUse());
  press("Tab");
  EXPECT_TRUE(stage.keyboardInUse());
  press("Return");
  press("Space");
  press("Keypad Enter");
  EXPECT_EQ(pressed, (std::vector<std::string>{"ok", "ok", "ok"}));
  // Return with repeat set is what a held key sends. Without this rule, holding Enter would press
  // the button again and again.
  KeyEvent held{"Return"};
  held.repeat = true;
  input.key(held);
  EXPECT_EQ(pressed.size(), 3u) << "a key held down presses once";
  // The point lies on neither button, so the pointer use itself ends the keyboard state and the
  // focus.
  input.pointerDown({700, 500});
  input.pointerUp({700, 500});
  EXPECT_FALSE(stage.keyboardInUse());
  EXPECT_EQ(focused(), "") << "a click elsewhere takes focus away";
}

TEST_F(KeysTest, ShortcutsPressTheirTargetAsAClickWouldNewestFirst) {
  // Two scopes so that the dialog's shortcuts can be dropped while the screen's stay registered
  // underneath.
  Scope screen, dialog;
  Shape& avancar = button("avancar", 0, 0);
  stage.addKeyShortcut({"Return"}, avancar, &screen);
  Shape& home = button("home", 600, 0);
  stage.addKeyShortcut({"Escape"}, home, &screen);

  press("Return");
  press("Escape");
  press("Return", true);  // Shift does not matter
  EXPECT_EQ(pressed, (std::vector<std::string>{"avancar", "home", "avancar"}));
  pressed.clear();

  avancar.clearOnClick();  // disabled: Enter does nothing
  press("Return");
  EXPECT_TRUE(pressed.empty());
  // The shortcut is still registered; giving the handler back is enough to make Enter work again.
  avancar.setOnClick([this] { pressed.push_back("avancar"); });

  // A dialog over the screen: its own Enter wins, and what it covers is out of reach.
  stage.add<Shape>(800, 600, 0x000000);
  // Added after the veil and therefore on top of it, unlike the two screen buttons. It also leaves
  // the veil as the last child but one, which its removal below relies on.
  Shape& nao = button("nao", 300, 300);
  stage.addKeyShortcut({"Return", "Escape"}, nao, &dialog);
  press("Return");
  press("Escape");
  EXPECT_EQ(pressed, (std::vector<std::string>{"nao", "nao"}));
  pressed.clear();

  // Gone with its scope, or with its target.
  dialog.cancel();
  press("Return");
  EXPECT_TRUE(pressed.empty()) << "the screen's own button is still covered";
  // The children are avancar, home, the veil and nao, so 4 - 2 = 2 is the index of the veil.
  stage.childAt(stage.numChildren() - 2)->remove();  // the veil
  stage.collectRemoved();
  press("Return");
  EXPECT_EQ(pressed, (std::vector<std::string>{"avancar"}));
  KeyEvent withCtrl{"Return"};
  withCtrl.ctrl = true;
  input.key(withCtrl);
  EXPECT_EQ(pressed.size(), 1u) << "Ctrl+Enter is no Enter";
  // Cancelling the scope takes the shortcut away although its button is still there, shown and
  // able to take clicks.
  screen.cancel();
  press("Return");
  EXPECT_EQ(pressed.size(), 1u);
}

// While sim has the focus, Return presses it and not nao, which claims both keys by shortcut.
// Escape is no key of a focused button and still reaches nao.
TEST_F(KeysTest, AFocusedButtonTakesEnterFromTheShortcutsAndTheyKeepTheirOtherKeys) {
  Scope dialog;
  Shape& sim = button("sim", 100, 300);
  Shape& nao = button("nao", 300, 300);
  stage.addKeyShortcut({"Return", "Escape"}, nao, &dialog);
  press("Tab");
  ASSERT_EQ(focused(), "sim");
  auto targets = stage.keyTargets();
  // sim has no shortcut of its own and is listed because it has the focus; nao is listed with the
  // one key it still gets.
  ASSERT_EQ(targets.size(), 2u);
  EXPECT_EQ(targets[0].element, &sim);
  EXPECT_EQ(targets[1].element, &nao);
  EXPECT_EQ(targets[1].keys, (std::vector<std::string>{"Escape"}));
  press("Return");
  press("Escape");
  EXPECT_EQ(pressed, (std::vector<std::string>{"sim", "nao"}));
}

// Returning true takes the key and ends the search. F1 stops at the newer handler, F2 passes on to
// the older one, and F3 finds only the older one left.
TEST_F(KeysTest, HandlersRunNewestFirstUntilOneTakesTheKey) {
  Scope older, newer;
  std::vector<std::string> seen;
  stage.addKeyHandler(
      [&](const KeyEvent& k) {
        seen.push_back("older " + k.key);
        return true;
      },
      &older);
  stage.addKeyHandler(
      [&](const KeyEvent& k) {
        seen.push_back("newer " + k.key);
        return k.key == "F1";
      },
      &newer);
  press("F1");
  press("F2");
  newer.cancel();
  press("F3");
  EXPECT_EQ(seen, (std::vector<std::string>{"newer F1", "newer F2", "older F2", "older F3"}));
}

TEST_F(KeysTest, PrintableKeysStayWithTheFocusedFieldAndNeverPressAnything) {
  Scope s;
  Shape& card = button("alternativa1", 0, 300);
  stage.addKeyShortcut({"1", "Keypad 1"}, card, &s);
  Shape& avancar = button("avancar", 0, 400);
  stage.addKeyShortcut({"Return"}, avancar, &s);
  TextField& numero = field("numero", 10);
  stage.setFocus(&numero);
  // "1" and "Keypad 1" are both shortcuts of the card, and would press it if the field did not
  // keep them.
  for (const char* k : {"1", "Keypad 1", "Space", "A"}) press(k);
  EXPECT_TRUE(pressed.empty());
  press("Return");  // a one-line field has no use for it: the form's Enter
  EXPECT_EQ(pressed, (std::vector<std::string>{"avancar"}));
  // With the focus gone, the same key that the field kept before now presses the card.
  stage.setFocus(nullptr);
  press("1");
  EXPECT_EQ(pressed, (std::vector<std::string>{"avancar", "alternativa1"}));
}

TEST_F(KeysTest, TheStageSaysWhatTakesKeysBetweenEventsWhileTheKeyboardIsInUse) {
  Scope s;
  int told = 0;
  stage.addKeyTargetsListener([&] { ++told; }, &s);
  // Delivers whatever notice adding the listener may have caused, so the count can start from 0.
  stage.collectRemoved();
  told = 0;
  Shape& um = button("um", 0, 300);
  Shape& dois = button("dois", 200, 300);
  stage.addKeyShortcut({"1"}, um, &s);
  stage.addKeyShortcut({"2"}, dois, &s);
  Shape& older = button("older", 400, 300);
  // dois loses its only key to this shortcut, so it is missing from the targets below.
  stage.addKeyShortcut({"2"}, older, &s);  // a newer "2" takes the key
  // Three shortcuts were added since the last call, but the stage gathers them into one notice.
  stage.collectRemoved();
  EXPECT_EQ(told, 1) << "a new shortcut";
  stage.collectRemoved();
  EXPECT_EQ(told, 1) << "nothing changed";

  press("F5");  // any key brings the keyboard into use
  EXPECT_EQ(told, 2);
  auto targets = stage.keyTargets();
  ASSERT_EQ(targets.size(), 2u);
  // Newest shortcut first: older, then um.
  EXPECT_EQ(targets[0].element, &older);
  EXPECT_EQ(targets[1].element, &um);
  EXPECT_EQ(targets[1].keys, (std::vector<std::string>{"1"}));

  // dois was not among the targets, so the list stays the same. While the keyboard is in use, the
  // change on the stage is enough for a notice.
  dois.hide();  // a change on the stage while the keyboard is in use
  stage.collectRemoved();
  EXPECT_EQ(told, 3);
  // Without its handler um is no stop for Tab and takes no key, and dois is hidden, so Tab can
  // only land on older. The notice this causes is the fourth.
  um.clearOnClick();
  press("Tab");
  targets = stage.keyTargets();
  ASSERT_EQ(targets.size(), 1u) << "a blocked answer and a hidden one take no key";
  EXPECT_EQ(targets[0].element, &older);
  EXPECT_TRUE(targets[0].focused);
  EXPECT_EQ(targets[0].keys,
            (std::vector<std::string>{"Return", "Enter", "Keypad Enter", "Space", "2"}))
      << "Enter and Space press the focused button, and it keeps its own key too";

  // The point is clear of all three buttons, so no click is involved; leaving the keyboard state
  // gives the fifth notice.
  input.pointerDown({700, 10});
  stage.collectRemoved();
  EXPECT_EQ(told, 5) << "told once more when the pointer is used";
  dois.show();
  stage.collectRemoved();
  EXPECT_EQ(told, 5) << "changes no longer matter";
  s.cancel();
  // This key brings the keyboard back into use, which would be told again if cancelling the scope
  // had not removed the listener.
  press("F5");
  EXPECT_EQ(told, 5);
}

}  // namespace
}  // namespace platform

// Pointer and keyboard input on the display tree: which element takes a click,
// the hand cursor, focus and typing into fields.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/display/InputRouter.h"
#include "platform/display/Shape.h"
#include "platform/display/Stage.h"
#include "platform/display/TextField.h"
#include "platform/module/Slot.h"

namespace platform {
namespace {

class InputTest : public ::testing::Test {
 protected:
  Stage stage;
  // Built from stage, so it must stay declared after it.
  InputRouter input{stage};
  std::vector<std::string> clicks;

  // Without a parent the button goes on the stage itself; the cast gives both branches of the
  // choice the type Element&. The handler copies the name, since the reference may be gone by the
  // time of a click.
  Shape& button(const std::string& name, double x, double y, Element* parent = nullptr) {
    Shape& s = (parent ? *parent : static_cast<Element&>(stage)).add<Shape>(100, 50, 0x1E6FD9);
    s.setName(name);
    s.setPosition(x, y);
    s.setOnClick([this, name] { clicks.push_back(name); });
    return s;
  }
  void tap(double x, double y) {
    input.pointerDown({x, y});
    input.pointerUp({x, y});
    // Stands for the moment between two events, when no handler is running and removed elements
    // can be let go.
    stage.collectRemoved();
  }
};

// "under" spans x 0 to 100 and "over" 50 to 150. The tap at 75 hits both and goes to the one added
// later; the tap at 25 hits only the first.
TEST_F(InputTest, TheTopmostShownElementTakesTheClick) {
  button("under", 0, 0);
  button("over", 50, 0);
  tap(75, 25);  // where both overlap
  tap(25, 25);
  EXPECT_EQ(clicks, (std::vector<std::string>{"over", "under"}));
}

// Only the first tap is blocked. Hidden, fully transparent or closed to the mouse, the veil lets
// the other three through, and each state is undone before the next so that it is tested alone.
TEST_F(InputTest, ACoveringElementWithoutHandlerBlocksWhatLiesBeneath) {
  button("menu", 0, 0);
  Shape& veil = stage.add<Shape>(800, 600, 0x000000);  // a wait screen: art, no behaviour
  tap(20, 20);
  EXPECT_TRUE(clicks.empty());
  veil.hide();
  tap(20, 20);
  veil.show();
  veil.setAlpha(0);
  tap(20, 20);
  veil.setAlpha(1);
  veil.setMouseEnabled(false);
  tap(20, 20);
  EXPECT_EQ(clicks, (std::vector<std::string>{"menu", "menu", "menu"}));
}

// Both presses land on one button and are released on the other, in either direction, so neither
// gets a click.
TEST_F(InputTest, AClickIsPressAndReleaseOnTheSameElement) {
  button("a", 0, 0);
  button("b", 200, 0);
  input.pointerDown({20, 20});
  input.pointerUp({220, 20});
  input.pointerDown({220, 20});
  input.pointerUp({20, 20});
  EXPECT_TRUE(clicks.empty());
}

// The label lies at (100,100) + (50,35), so it covers (150,135) to (250,165) and takes the first
// tap; the second hits only the background. Neither child has a handler, so the click goes up to
// the card.
TEST_F(InputTest, AWholeElementIsOneTargetAndClicksBubbleToItsHandler) {
  Element& card = stage.add<Element>();
  card.setName("card");
  card.setPosition(100, 100);
  Shape& back = card.add<Shape>(200, 100, 0xFFFFFF);
  TextField& label = card.add<TextField>();
  label.setSize(100, 30);
  label.setPosition(50, 35);
  card.setOnClick([&] { clicks.push_back("card"); });
  tap(160, 150);  // on the label
  tap(110, 110);  // on the card's background
  EXPECT_EQ(clicks, (std::vector<std::string>{"card", "card"}));
  card.setMouseChildren(false);
  // clickTarget names the element that stands for the click, while hitTest still finds the deepest
  // one under the point even though the card has closed its children to the mouse.
  EXPECT_EQ(InputRouter::clickTarget(stage, {160, 150}), &card);
  EXPECT_EQ(InputRouter::hitTest(stage, {160, 150}), &label);
  (void)back;
}

TEST_F(InputTest, DetachedHandlersTakeNothingAndTheHandStaysTheElementsOwn) {
  Shape& b = button("answer", 0, 0);
  b.setHandCursor(true);
  b.clearOnClick();  // a blocked answer keeps its hand
  input.pointerMove({10, 10});
  EXPECT_EQ(input.cursor(), Cursor::Hand);
  tap(10, 10);
  EXPECT_TRUE(clicks.empty());
  input.pointerMove({500, 500});
  EXPECT_EQ(input.cursor(), Cursor::Arrow);
}

TEST_F(InputTest, AHandlerMayRemoveItsOwnElement) {
  Shape& b = button("self", 0, 0);
  // Replacing the handler also shows that a running handler may use its element after remove(),
  // which takes it off the stage but does not destroy it yet.
  b.setOnClick([&] {
    b.remove();
    clicks.push_back("after remove");  // the element is kept until the handler returns
    EXPECT_EQ(b.name(), "self");
  });
  tap(10, 10);
  EXPECT_EQ(clicks, (std::vector<std::string>{"after remove"}));
  EXPECT_EQ(stage.numChildren(), 0u);
}

TEST_F(InputTest, ClipRectanglesLimitWhereChildrenTakeThePointer) {
  Element& pane = stage.add<Element>();
  // The second button starts at y = 150, below the clip's end at 100. The tap at y = 160 lies on
  // its rectangle and still misses.
  pane.setClip(Rect{0, 0, 100, 100});
  button("inside", 0, 0, &pane);
  button("outside", 0, 150, &pane);
  tap(10, 10);
  tap(10, 160);
  EXPECT_EQ(clicks, (std::vector<std::string>{"inside"}));
}

class FieldTest : public InputTest {
 protected:
  // At y = 10 a field covers (10,10) to (310,50), so tap(20, 20) gives it the focus.
  TextField& field(const std::string& name, double y, Element* parent = nullptr) {
    auto& f = (parent ? *parent : static_cast<Element&>(stage)).add<TextField>(true);
    f.setName(name);
    f.setSize(300, 40);
    f.setPosition(10, y);
    return f;
  }
};

TEST_F(FieldTest, OnlyThePlayersEditsSendChangeNotices) {
  TextField& f = field("txtEmail", 10);
  f.setRestrict("a-zA-Z0-9_@. ");
  int notices = 0;
  f.setOnChange([&] { ++notices; });
  f.setText("set by code ç#!");
  EXPECT_EQ(notices, 0);
  EXPECT_EQ(f.text(), "set by code ç#!") << "code-set text passes no restriction";
  tap(20, 20);  // focus
  ASSERT_EQ(stage.focus(), &f);
  // Clearing the focused field from code sends no notice either: the count after "a" and "@" is
  // exactly 2.
  f.setText("");
  input.textInput("a");
  input.textInput("ç");  // refused: no edit, no notice
  input.textInput("@");
  EXPECT_EQ(f.text(), "a@");
  EXPECT_EQ(notices, 2);
  input.key({"Backspace"});
  EXPECT_EQ(f.text(), "a");
  EXPECT_EQ(notices, 3);
  input.key({"Left"});  // moving the caret is no edit
  EXPECT_EQ(notices, 3);
}

// A paste is filtered character by character and not refused as a whole: "a1b2 3-4x5" leaves
// "12345".
TEST_F(FieldTest, PasteKeepsOnlyAcceptedCharacters) {
  TextField& f = field("txtNumero", 10);
  f.setRestrict("0-9");
  input.setClipboard([] { return std::string("a1b2 3-4x5"); });
  tap(20, 20);
  // The second value of the key event is Ctrl, so this is paste, and the A below selects
  // everything for Delete to remove.
  input.key({"V", true});
  EXPECT_EQ(f.text(), "12345");
  input.key({"A", true});
  input.key({"Delete"});
  EXPECT_EQ(f.text(), "");
}

TEST_F(FieldTest, TabMovesThroughFieldsAndSkipsAnExcludedSlot) {
  TextField& a = field("a", 10);
  Slot& slot = stage.add<Slot>();
  field("inSlot", 60, &slot);
  TextField& b = field("b", 110);
  TextField& ro = field("readOnly", 160);
  ro.setReadOnly(true);
  input.key({"Tab"});
  EXPECT_EQ(stage.focus(), &a);
  input.key({"Tab"});
  EXPECT_EQ(stage.focus()->name(), "inSlot");
  // The focus is inside the slot at this moment. The next Tab still goes on to b instead of
  // starting over at a.
  slot.setTabChildren(false);
  input.key({"Tab"});
  EXPECT_EQ(stage.focus(), &b);
  input.key({"Tab"});
  EXPECT_EQ(stage.focus(), &a) << "read-only fields take no focus";
  // The third value is Shift. Going back from the first field wraps round to the end and passes
  // over the read-only one to b.
  input.key({"Tab", false, true});
  EXPECT_EQ(stage.focus(), &b);
}

TEST_F(FieldTest, TypingGoesNowhereWithoutFocusAndIntoNothingHidden) {
  TextField& f = field("f", 10);
  input.textInput("x");
  EXPECT_EQ(f.text(), "");
  tap(20, 20);
  // The field is hidden while it has the focus, so focus alone must not be enough to accept text.
  f.hide();
  input.textInput("y");
  EXPECT_EQ(f.text(), "");
}

}  // namespace
}  // namespace platform

namespace platform {
namespace {

TEST_F(FieldTest, ALongLineScrollsToKeepTheCaretInView) {
  TextField& f = field("txtEmail", 10);
  f.setSize(120, 40);  // about 20 characters at the fallback measure
  tap(20, 20);
  input.textInput("uma.escola.muito.longe.daqui@exemplo.com.br");
  EXPECT_GT(f.scrollH(), 0) << "the end of the text, where the caret is, is in view";
  // Kept so that End can be shown to return to the very same offset after Home has gone to 0.
  double atEnd = f.scrollH();
  input.key({"Home"});
  EXPECT_EQ(f.scrollH(), 0);
  input.key({"End"});
  EXPECT_DOUBLE_EQ(f.scrollH(), atEnd);
  // The new text fits the 120 wide field, so an offset left from the long line would push it out
  // of view.
  f.setText("curto");
  EXPECT_EQ(f.scrollH(), 0);
}

}  // namespace
}  // namespace platform

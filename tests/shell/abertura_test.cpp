// The opening screen, driven as a player meets it.

#include <gtest/gtest.h>

#include "platform/display/Clip.h"
#include "platform/module/Slot.h"
#include "tests/support/TestGame.h"

namespace golvix::test {
namespace {

using namespace platform;

// Plays the opening module frame by frame and checks its intro clip, its start button, the sounds
// it asks for and the handover to the shell. SetUp loads the module for each test, so the intro
// stands at frame 1 and g.frames(n) brings it to frame n + 1, until it stops at 155. Sounds are
// judged by the requests the game's audio records.
class AberturaTest : public ::testing::Test {
 protected:
  TestGame g;
  void SetUp() override { g.load("abertura"); }  // the intro now shows its first frame
  Clip* intro() { return dynamic_cast<Clip*>(g.shownElement("mvAbertura_1")); }
  // Counts requests made so far, not sounds playing now, so a restart would show as 2 even after
  // the first had ended.
  int soundtrackRequests() {
    int n = 0;
    for (const auto& r : g.audio().requests) n += r.file == "trilha.mp3";
    return n;
  }
};

TEST_F(AberturaTest, StartButtonIsHiddenForTheFirst154Frames) {
  ASSERT_NE(intro(), nullptr);
  EXPECT_EQ(intro()->currentFrame(), 1);
  EXPECT_EQ(g.shownElement("btStart"), nullptr);
  EXPECT_NE(g.tryRun("click btStart"), "") << "a hidden button cannot be pressed";
  // Frame 1 plus 153 steps is 154, the last frame without the button; the single step that follows
  // pins the change to 155.
  g.frames(153);
  EXPECT_EQ(intro()->currentFrame(), 154);
  EXPECT_EQ(g.shownElement("btStart"), nullptr);
  g.frames(1);
  EXPECT_EQ(intro()->currentFrame(), 155);
  EXPECT_NE(g.shownElement("btStart"), nullptr);
  g.frames(60);
  EXPECT_EQ(intro()->currentFrame(), 155) << "the intro stops where the button shows";
  EXPECT_FALSE(intro()->playing());
}

TEST_F(AberturaTest, SoundtrackStartsOnceAtTheSixthFrame) {
  g.frames(4);
  EXPECT_EQ(soundtrackRequests(), 0);
  g.frames(1);
  EXPECT_EQ(soundtrackRequests(), 1);
  ASSERT_FALSE(g.audio().requests.empty());
  EXPECT_DOUBLE_EQ(g.audio().requests.back().volume, 1.0);
  g.wait(120000);  // long past its end: it never restarts here
  EXPECT_EQ(soundtrackRequests(), 1);
}

TEST_F(AberturaTest, StartStopsEverySoundAndAsksForTheShellOnce) {
  g.frames(200);
  ASSERT_NE(g.shownElement("btStart"), nullptr);
  g.click("btStart");
  EXPECT_EQ(g.audio().stopAllCalls, 1);
  EXPECT_TRUE(g.audio().playing().empty());
  auto* slot = dynamic_cast<Slot*>(g.stage().find("carregadorMain"));
  ASSERT_NE(slot, nullptr);
  EXPECT_EQ(slot->modulePath(), "main");
  EXPECT_EQ(slot->state(), Slot::State::Loading);
  g.click("btStart");  // while the shell loads, further presses are ignored
  EXPECT_EQ(g.audio().stopAllCalls, 1);
  // find() returns one element, so a second slot of the same name shows only by counting the
  // parent's children.
  int slots = 0;
  for (std::size_t i = 0; i < slot->parent()->numChildren(); ++i)
    slots += slot->parent()->childAt(i)->name() == "carregadorMain";
  EXPECT_EQ(slots, 1);
}

}  // namespace
}  // namespace golvix::test

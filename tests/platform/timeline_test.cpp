/*
 * Steps clips by hand through advance and checks where the playhead lands, which frame events run
 * and how children follow their tracks. Tests build a shared Timeline, fill in its labels, events
 * or tracks, and then put a Clip on the stage. Most go through place, which also delivers the
 * clip's arrival, so frame 1's own actions have run before the first step. The last test needs no
 * clip and checks only how action texts are parsed.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/display/Clip.h"
#include "platform/display/Shape.h"
#include "platform/display/Stage.h"

namespace platform {
namespace {

std::shared_ptr<Timeline> timeline(int frames) {
  auto t = std::make_shared<Timeline>();
  t->frames = frames;
  return t;
}

FrameAction action(const std::string& text) {
  FrameAction a;
  EXPECT_TRUE(FrameAction::parse(text, a)) << text;
  return a;
}

class TimelineTest : public ::testing::Test {
 protected:
  Stage stage;
  std::vector<int> seen;

  // Arrival is delivered here by hand, since no game loop runs to do it. Entries taken from the
  // stage may be empty, hence the check.
  Clip& place(std::shared_ptr<Timeline> t) {
    Clip& c = stage.add<Clip>(std::move(t));
    for (auto& r : stage.takeArrivedClips())
      if (r) r->arrive();
    return c;
  }
  // Each event captures its own f by value and so records its own frame. Events are added after
  // place, so the arrival on frame 1 is not recorded.
  void watch(Clip& c) {
    for (int f = 1; f <= c.totalFrames(); ++f) c.addFrameEvent(f, [this, f] { seen.push_back(f); });
  }
};

TEST_F(TimelineTest, FramesCountFromOneAndLoopAfterTheLast) {
  Clip& c = place(timeline(3));
  EXPECT_EQ(c.currentFrame(), 1);
  EXPECT_TRUE(c.playing());
  c.advance();
  EXPECT_EQ(c.currentFrame(), 2);
  // Two steps from frame 2 of 3: one to frame 3, the next round to 1.
  c.advance(2);
  EXPECT_EQ(c.currentFrame(), 1);
}

TEST_F(TimelineTest, EveryPassedFrameRunsItsEventOnceInOrder) {
  Clip& c = place(timeline(10));
  watch(c);
  c.advance(4);  // a late frame catches up by four steps
  EXPECT_EQ(seen, (std::vector<int>{2, 3, 4, 5}));
}

TEST_F(TimelineTest, APassStopsWhenAnEventMovesThePlayhead) {
  Clip& c = place(timeline(10));
  watch(c);
  // Added after watch's event for frame 3, so 3 is recorded before the jump. gotoAndPlay runs
  // frame 8's event within the call, and the two steps left of the four are dropped.
  c.addFrameEvent(3, [&] { c.gotoAndPlay(8); });
  c.advance(4);
  // Frame 3's events all ran, the jump ran frame 8's, and frames 9 and 10 wait.
  EXPECT_EQ(seen, (std::vector<int>{2, 3, 8}));
  EXPECT_EQ(c.currentFrame(), 8);
  seen.clear();
  c.advance();
  EXPECT_EQ(seen, (std::vector<int>{9}));
}

TEST_F(TimelineTest, StopInAnEventEndsThePassAndGotoAndStopHolds) {
  auto t = timeline(20);
  t->events[5].push_back(action("stop"));
  Clip& c = place(t);
  // Ten steps would reach frame 11, but the stop met at frame 5 ends the pass after four.
  c.advance(10);
  EXPECT_EQ(c.currentFrame(), 5);
  EXPECT_FALSE(c.playing());
  c.advance(3);
  EXPECT_EQ(c.currentFrame(), 5);
  c.gotoAndPlay(2);
  EXPECT_TRUE(c.playing());
  c.gotoAndStop(1);
  EXPECT_FALSE(c.playing());
  EXPECT_EQ(c.currentFrame(), 1);
}

TEST_F(TimelineTest, LabelsNameFramesAndAMissingLabelMovesNothing) {
  auto t = timeline(440);
  const char* labels[] = {"chute1_erro", "chute1_acerto", "chute2_erro", "chute2_acerto",
                          "chute3_erro", "chute3_acerto", "chute4_erro", "chute4_acerto"};
  // Runs in parallel with labels and ends. The segments touch without overlapping, each start
  // being the previous end plus one (41 then 42, 125 then 126), so a stop missed would run into
  // the next label's frames.
  const int starts[] = {2, 42, 126, 164, 234, 271, 342, 372};
  const int ends[] = {41, 125, 163, 233, 270, 341, 371, 440};
  for (int i = 0; i < 8; ++i) {
    t->labels.emplace(labels[i], starts[i]);
    t->events[ends[i]].push_back(action("stop"));
  }
  Clip& c = place(t);
  c.gotoAndStop(1);
  ASSERT_TRUE(c.gotoAndPlay("chute3_acerto"));
  EXPECT_EQ(c.currentFrame(), 271);
  // Far more steps than the segment holds: from 271 the playhead takes 70 and halts on the stop at
  // 341.
  c.advance(1000);
  EXPECT_EQ(c.currentFrame(), 341);
  EXPECT_FALSE(c.gotoAndPlay("chute5_acerto"));
  EXPECT_EQ(c.currentFrame(), 341);
  EXPECT_FALSE(c.playing());
}

TEST_F(TimelineTest, ALongClockAndItsLastFrameEvent) {
  // 452 frames: idle on 1, played from 2, time out at 452 = 450 steps.
  auto t = timeline(452);
  // This stop acts on arrival, so the clip is already idle when place returns, and it catches the
  // clip again after the wrap.
  t->events[1].push_back(action("stop"));
  Clip& c = place(t);
  int timeouts = 0;
  c.addFrameEvent(452, [&] { ++timeouts; });
  EXPECT_FALSE(c.playing());
  c.gotoAndPlay(2);
  // 2 + 449 = 451, one frame short of the event.
  c.advance(449);
  EXPECT_EQ(timeouts, 0);
  c.advance(1);
  EXPECT_EQ(timeouts, 1);
  EXPECT_EQ(c.currentFrame(), 452);
  c.advance(1);  // wraps to frame 1, whose event stops it there
  EXPECT_EQ(c.currentFrame(), 1);
  EXPECT_FALSE(c.playing());
}

TEST_F(TimelineTest, ChildrenFollowTheirKeysAndSpans) {
  auto t = timeline(21);
  Track track;
  track.from = 2;
  track.to = 20;
  KeyFrame a;
  a.frame = 1;
  a.x = 0;
  a.alpha = 0;
  KeyFrame b;
  b.frame = 11;
  b.x = 100;
  b.alpha = 1;
  b.hold = true;
  KeyFrame c3;
  c3.frame = 21;
  c3.x = 300;
  track.keys = {a, b, c3};
  t->tracks.push_back(track);
  auto clip = std::make_unique<Clip>(t);
  Element& child = clip->add<Shape>(10, 10, 0xFF0000);
  // Takes the address of an element in t->tracks, so the track is pushed first and the vector must
  // not grow while the child follows it.
  child.setTrack(&t->tracks.front());
  // Puts the child in its frame 1 state before the clip joins the stage, as this test does not use
  // place. The reference to the child stays good because moving the unique_ptr does not move the
  // clip.
  clip->applyTracks();
  Clip& c = static_cast<Clip&>(stage.addChild(std::move(clip)));
  EXPECT_FALSE(child.present());  // frame 1 is outside its span
  // The key at frame 1 lies before the span yet still counts as the starting point: (6 - 1) / (11
  // - 1) = 0.5.
  c.advance(5);                   // frame 6: half way from 0 to 100
  EXPECT_TRUE(child.present());
  EXPECT_DOUBLE_EQ(child.x(), 50);
  EXPECT_DOUBLE_EQ(child.alpha(), 0.5);
  // Without hold, x would be half way from 100 to 300, that is 200.
  c.advance(10);  // frame 16: a hold key jumps only at the next key
  EXPECT_DOUBLE_EQ(child.x(), 100);
  c.advance(5);  // frame 21: past the span
  EXPECT_FALSE(child.present());
  // Keys apply even while the child is absent, so it already has the x of the key at 21.
  EXPECT_DOUBLE_EQ(child.x(), 300);
}

TEST_F(TimelineTest, PlayingClipsFollowDisplayOrderAsTheTreeChanges) {
  auto named = [](Clip& c, const char* name) -> Clip& {
    c.setName(name);
    return c;
  };
  Element& left = stage.add<Element>();
  Element& right = stage.add<Element>();
  Clip& a = named(left.add<Clip>(timeline(5)), "a");
  Clip& b = named(right.add<Clip>(timeline(5)), "b");
  auto order = [this] {
    std::string out;
    for (auto& r : stage.playingClips()) out += r ? r->name() : "?";
    return out;
  };
  EXPECT_EQ(order(), "ab");
  left.raise();
  EXPECT_EQ(order(), "ba");
  b.stop();
  EXPECT_EQ(order(), "a");
  b.play();
  EXPECT_EQ(order(), "ba");
  // The move puts a on top of right's children, after b, so the order reads the same although the
  // parent has changed.
  a.reparentTo(right);  // above b, inside the same parent
  EXPECT_EQ(order(), "ba");
  named(b.add<Clip>(timeline(5)), "c");  // a child comes after its parent
  EXPECT_EQ(order(), "bca");
  // b goes above a and takes its child c along.
  right.raiseChild(b);
  EXPECT_EQ(order(), "abc");
  a.remove();
  EXPECT_EQ(order(), "bc");
}

TEST(FrameAction, ParsesTheEventsModuleFilesUse) {
  struct Case {
    const char* text;
    bool ok;
    FrameAction::Kind kind;
    const char* target;
    const char* arg;
  };
  // A target stands before the dot and an argument after the space. In the refused rows only text
  // and ok matter, since the loop skips the other columns.
  const Case cases[] = {
      {"stop", true, FrameAction::Kind::Stop, "", ""},
      {"play", true, FrameAction::Kind::Play, "", ""},
      {"gotoAndPlay 2", true, FrameAction::Kind::GotoAndPlay, "", "2"},
      {"gotoAndStop chute1_erro", true, FrameAction::Kind::GotoAndStop, "", "chute1_erro"},
      {"mvRede.gotoAndPlay 2", true, FrameAction::Kind::GotoAndPlay, "mvRede", "2"},
      {"mvTorcida.play", true, FrameAction::Kind::Play, "mvTorcida", ""},
      {"btStart.show", true, FrameAction::Kind::Show, "btStart", ""},
      {"call tocarSom_", true, FrameAction::Kind::Call, "", "tocarSom_"},
      {"call", false, FrameAction::Kind::Stop, "", ""},
      {"gotoAndPlay", false, FrameAction::Kind::Stop, "", ""},
      {"stop now", false, FrameAction::Kind::Stop, "", ""},
      {"jump 3", false, FrameAction::Kind::Stop, "", ""},
      {".play", false, FrameAction::Kind::Stop, "", ""},
      {"", false, FrameAction::Kind::Stop, "", ""},
  };
  for (const auto& c : cases) {
    FrameAction a;
    ASSERT_EQ(FrameAction::parse(c.text, a), c.ok) << c.text;
    if (!c.ok) continue;
    EXPECT_EQ(a.kind, c.kind) << c.text;
    EXPECT_EQ(a.target, c.target) << c.text;
    EXPECT_EQ(a.arg, c.arg) << c.text;
  }
}

}  // namespace
}  // namespace platform

/*
 * Checks SilentAudio, whose sounds end by scheduler timers, so a manual clock makes the ends exact
 * to the microsecond. The fixture's play gives each sound a handler that records its name, and
 * advance moves the clock and then fires what is due. Tests compare the recorded names with the
 * sounds that should have ended. Several also check that no timer or scope hook is left once a
 * sound is over.
 */
#include "platform/headless/SilentAudio.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Clock.h"
#include "platform/core/Log.h"
#include "platform/core/Scheduler.h"
#include "platform/core/Scope.h"

namespace platform {
namespace {
namespace fs = std::filesystem;

const fs::path kSounds = fs::path(GOLVIX_TEST_FIXTURES) / "sounds";
const fs::path kTone = kSounds / "tone_cbr.mp3";      // 500 ms
const fs::path kLonger = kSounds / "tone_notag.mp3";  // 548.571 ms
const fs::path kWav = kSounds / "tone.wav";           // 500 ms

class SilentAudioTest : public testing::Test {
 protected:
  /// Moves the clock on and fires what fell due, as the main loop does.
  void advance(Micros d) {
    // The clock moves first, so a timer set for exactly the new time fires in this same call.
    clock.advance(d);
    scheduler.fireDue(clock.now());
  }
  /// Plays `file` and counts its end events under `name`.
  PlayResult play(const fs::path& file, const std::string& name, double volume = 1,
                  Scope* scope = nullptr) {
    return audio->play(
        file, volume, [this, name] { ended.push_back(name); }, scope);
  }

  ManualClock clock;
  Scheduler scheduler{clock};
  // Held by pointer so that a test can destroy it early, while the scheduler and clock live on.
  std::unique_ptr<SilentAudio> audio = std::make_unique<SilentAudio>(scheduler);
  std::vector<std::string> ended;
};

TEST_F(SilentAudioTest, EachSoundEndsOnceAtItsOwnLength) {
  auto a = play(kTone, "a");
  auto b = play(kLonger, "b");
  ASSERT_TRUE(a.ok()) << a.error;
  ASSERT_TRUE(b.ok()) << b.error;
  EXPECT_NE(a.channel, b.channel);

  // One microsecond short of the 500 ms tone; the next step of 1 reaches its end exactly.
  advance(499'999);
  EXPECT_TRUE(ended.empty());
  EXPECT_TRUE(audio->isPlaying(a.channel));

  advance(1);
  EXPECT_EQ(ended, std::vector<std::string>{"a"});
  EXPECT_FALSE(audio->isPlaying(a.channel));
  EXPECT_TRUE(audio->isPlaying(b.channel));

  // 500,000 + 48,571 = 548,571 microseconds, the length of the longer tone.
  advance(48'571);
  EXPECT_EQ(ended, (std::vector<std::string>{"a", "b"}));
  advance(10'000'000);
  EXPECT_EQ(ended.size(), 2u);
  EXPECT_TRUE(audio->playing().empty());
}

// The soundtrack's pattern: every end starts the same file again.
TEST_F(SilentAudioTest, AnEndHandlerMayPlayAgain) {
  int plays = 0;
  // Each end handler is a copy of this function that refers back to the original, which must
  // therefore outlive the plays.
  std::function<void()> again = [&] {
    ++plays;
    ASSERT_TRUE(audio->play(kTone, 0.3, again, nullptr).ok());
  };
  ASSERT_TRUE(audio->play(kTone, 0.3, again, nullptr).ok());
  for (int i = 0; i < 4; ++i) advance(500'000);
  // The first play is not counted, only the four restarts, one for each 500 ms step.
  EXPECT_EQ(plays, 4);
  ASSERT_EQ(audio->playing().size(), 1u);
  EXPECT_EQ(audio->playing()[0].elapsed, 0);
}

TEST_F(SilentAudioTest, StoppedSoundsNeverEnd) {
  struct Way {
    const char* name;
    // Takes the owning pointer by reference, so that one of the ways can destroy the scope and not
    // just cancel it.
    std::function<void(SilentAudio&, Channel, std::unique_ptr<Scope>&)> stop;
  };
  const Way ways[] = {
      {"stop", [](SilentAudio& a, Channel c, auto&) { a.stop(c); }},
      {"stopAll", [](SilentAudio& a, Channel, auto&) { a.stopAll(); }},
      {"scope cancelled", [](SilentAudio&, Channel, auto& s) { s->cancel(); }},
      {"scope destroyed", [](SilentAudio&, Channel, auto& s) { s.reset(); }},
  };
  for (const auto& way : ways) {
    SCOPED_TRACE(way.name);
    ended.clear();
    auto scope = std::make_unique<Scope>();
    auto r = play(kTone, "stopped", 1, scope.get());
    ASSERT_TRUE(r.ok()) << r.error;
    advance(200'000);
    way.stop(*audio, r.channel, scope);
    EXPECT_FALSE(audio->isPlaying(r.channel));
    EXPECT_TRUE(audio->playing().empty());
    // The timer itself must be gone, not merely its effect.
    EXPECT_EQ(scheduler.size(), 0u);
    // The last way leaves the pointer null, with no scope to ask.
    if (scope) {
      // A scope that outlives many sounds would otherwise gather a dead hook for each.
      EXPECT_EQ(scope->hookCount(), 0u);
    }
    advance(1'000'000);
    EXPECT_TRUE(ended.empty());
  }
}

TEST_F(SilentAudioTest, StoppingOneLeavesTheOthers) {
  Scope scope;
  auto a = play(kTone, "a", 1, &scope);
  auto b = play(kTone, "b");
  auto c = play(kWav, "c", 1, &scope);
  audio->stop(a.channel);
  scope.cancel();  // takes c, not b
  // All three last 500 ms, so any of them still playing would end in this step.
  advance(500'000);
  EXPECT_EQ(ended, std::vector<std::string>{"b"});
}

TEST_F(SilentAudioTest, UnplayableFilesFailAtOnceAndNeverEnd) {
  // The last entry is the folder itself: a path that exists but is no sound file.
  const fs::path files[] = {kSounds / "missing.mp3", kSounds / "not_a_sound.mp3",
                            kSounds / "truncated.mp3", kSounds};
  for (const auto& file : files) {
    SCOPED_TRACE(file.string());
    auto r = play(file, "failed");
    EXPECT_FALSE(r.ok());
    EXPECT_EQ(r.channel, 0u);
    EXPECT_NE(r.error.find(file.string()), std::string::npos) << r.error;
  }
  Scope cancelled;
  // The tone is good here; the cancelled scope alone makes play refuse it.
  cancelled.cancel();
  auto r = play(kTone, "failed", 1, &cancelled);
  EXPECT_FALSE(r.ok());
  EXPECT_FALSE(r.error.empty());

  EXPECT_TRUE(audio->playing().empty());
  EXPECT_EQ(scheduler.size(), 0u);
  advance(1'000'000);
  EXPECT_TRUE(ended.empty());
}

TEST_F(SilentAudioTest, PlayingListsFileVolumeAndElapsed) {
  auto a = play(kTone, "a", 0.3);
  advance(100'000);
  auto b = play(kWav, "b", 1.7);  // out of range: held to 0..1
  advance(150'000);
  audio->setVolume(a.channel, -2);
  audio->setVolume(Channel{999}, 0.5);  // unknown: ignored

  auto list = audio->playing();
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list[0].file, kTone);
  EXPECT_EQ(list[0].volume, 0);
  // The first sound has run 100 + 150 ms, the second only the last 150.
  EXPECT_EQ(list[0].elapsed, 250'000);
  EXPECT_EQ(list[1].file, kWav);
  EXPECT_EQ(list[1].volume, 1);
  EXPECT_EQ(list[1].elapsed, 150'000);

  audio->setVolume(b.channel, 0.4);
  list = audio->playing();
  EXPECT_EQ(list[0].volume, 0);
  EXPECT_EQ(list[1].volume, 0.4);

  // A clock that ran past the end before the timer fired never reads beyond it.
  clock.advance(10'000'000);
  EXPECT_EQ(audio->playing()[0].elapsed, 500'000);
}

TEST_F(SilentAudioTest, AFileChangedOnDiskIsMeasuredAgain) {
  fs::path file = fs::path(testing::TempDir()) / "golvix_silent_changed.mp3";
  fs::copy_file(kTone, file, fs::copy_options::overwrite_existing);
  ASSERT_TRUE(play(file, "first").ok());
  advance(500'000);

  // Same path, longer sound: a remembered length of 500 ms would end it in the next step, 48,571
  // microseconds too soon.
  fs::copy_file(kLonger, file, fs::copy_options::overwrite_existing);
  ASSERT_TRUE(play(file, "second").ok());
  advance(500'000);
  EXPECT_EQ(ended, std::vector<std::string>{"first"});
  advance(48'571);
  EXPECT_EQ(ended, (std::vector<std::string>{"first", "second"}));

  fs::remove(file);
  // Having been measured before does not help a file that has since been deleted.
  EXPECT_FALSE(play(file, "gone").ok());
}

std::vector<std::string> gWarnings;
void captureWarnings(LogLevel level, std::string_view line) {
  // The line comes as a view, so its text is copied to outlast the call.
  if (level >= LogLevel::Warn) gWarnings.emplace_back(line);
}

TEST_F(SilentAudioTest, CacheHintMeasuresAFolderAndNamesBrokenFiles) {
  gWarnings.clear();
  setLogSink(captureWarnings);
  // The folder is measured in the constructor, so the sink needs to be in place only around this
  // line.
  SilentAudio ahead(scheduler, kSounds);
  setLogSink(nullptr);
  // Exactly the two broken fixtures; the good ones and the README pass quietly.
  ASSERT_EQ(gWarnings.size(), 2u);
  // Joined, so the order in which the folder is listed does not matter.
  std::string all = gWarnings[0] + gWarnings[1];
  EXPECT_NE(all.find("truncated.mp3"), std::string::npos);
  EXPECT_NE(all.find("not_a_sound.mp3"), std::string::npos);
  EXPECT_TRUE(ahead.play(kTone, 1, nullptr, nullptr).ok());
}

TEST_F(SilentAudioTest, DestroyedWithSoundsPlayingLeavesNothingBehind) {
  Scope scope;
  play(kTone, "a", 1, &scope);
  play(kWav, "b");
  audio.reset();
  EXPECT_EQ(scheduler.size(), 0u);
  EXPECT_EQ(scope.hookCount(), 0u);
  // The scope outlives the audio: a hook left in it would now call into a destroyed object.
  scope.cancel();
  advance(1'000'000);
  EXPECT_TRUE(ended.empty());
}

}  // namespace
}  // namespace platform

#include "platform/audio/SdlAudio.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/core/Clock.h"
#include "platform/core/EventQueue.h"
#include "platform/core/Log.h"
#include "platform/core/Scope.h"

namespace platform {
namespace {
namespace fs = std::filesystem;

const fs::path kSounds = fs::path(GOLVIX_TEST_FIXTURES) / "sounds";
const fs::path kTone = kSounds / "tone_cbr.mp3";  // 500 ms

// SDL's dummy driver: no device, but it mixes in real time, so ends come on time.
class SdlAudioTest : public testing::Test {
 protected:
  void SetUp() override {
    const char* old = std::getenv("SDL_AUDIODRIVER");
    if (old) oldDriver_ = old;
    hadDriver_ = old != nullptr;
    setenv("SDL_AUDIODRIVER", "dummy", 1);
  }
  void TearDown() override {
    if (hadDriver_)
      setenv("SDL_AUDIODRIVER", oldDriver_.c_str(), 1);
    else
      unsetenv("SDL_AUDIODRIVER");
  }

  /// Runs posted work, as the main loop would, until `done` or the deadline.
  bool drainUntil(const std::function<bool()>& done, std::chrono::milliseconds limit) {
    auto deadline = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < deadline) {
      queue.drain();
      if (done()) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    queue.drain();
    return done();
  }

  EventQueue queue;
  SystemClock clock;
  std::vector<std::string> ended;

 private:
  std::string oldDriver_;
  bool hadDriver_ = false;
};

TEST_F(SdlAudioTest, EndArrivesOnTheMainQueueOnlyForTheSoundLeftToPlay) {
  SdlAudio audio(queue, clock);
  ASSERT_TRUE(audio.open());
  auto note = [this](std::string name) { return [this, name] { ended.push_back(name); }; };

  Scope scope;
  auto started = std::chrono::steady_clock::now();
  auto played = audio.play(kTone, 0.5, note("played"), nullptr);
  auto stopped = audio.play(kTone, 1, note("stopped"), nullptr);
  auto cancelled = audio.play(kTone, 1, note("cancelled"), &scope);
  ASSERT_TRUE(played.ok()) << played.error;
  ASSERT_TRUE(stopped.ok()) << stopped.error;
  ASSERT_TRUE(cancelled.ok()) << cancelled.error;
  ASSERT_EQ(audio.playing().size(), 3u);
  EXPECT_EQ(audio.playing()[0].volume, 0.5);

  audio.stop(stopped.channel);
  scope.cancel();
  EXPECT_FALSE(audio.isPlaying(stopped.channel));
  EXPECT_FALSE(audio.isPlaying(cancelled.channel));
  EXPECT_TRUE(audio.isPlaying(played.channel));
  EXPECT_TRUE(ended.empty()) << "an end must never run inside play or stop";

  ASSERT_TRUE(drainUntil([&] { return !ended.empty(); }, std::chrono::seconds(3)));
  auto took = std::chrono::steady_clock::now() - started;
  // Ends may come one mixing buffer early, never much before the sound's length.
  EXPECT_GT(took, std::chrono::milliseconds(250));
  drainUntil([] { return false; }, std::chrono::milliseconds(100));
  EXPECT_EQ(ended, std::vector<std::string>{"played"});
  EXPECT_FALSE(audio.isPlaying(played.channel));
  EXPECT_TRUE(audio.playing().empty());
}

TEST_F(SdlAudioTest, SixteenAtOnceAndStopAllGivesNoEnds) {
  SdlAudio audio(queue, clock);
  ASSERT_TRUE(audio.open());
  for (int i = 0; i < 16; ++i) {
    auto r = audio.play(
        kTone, 1, [this] { ended.push_back("end"); }, nullptr);
    ASSERT_TRUE(r.ok()) << i << ": " << r.error;
  }
  auto full = audio.play(
      kTone, 1, [this] { ended.push_back("end"); }, nullptr);
  EXPECT_FALSE(full.ok());
  EXPECT_FALSE(full.error.empty());

  audio.stopAll();
  EXPECT_TRUE(audio.playing().empty());
  // Channels are free again at once.
  auto again = audio.play(kTone, 1, nullptr, nullptr);
  EXPECT_TRUE(again.ok()) << again.error;
  audio.stop(again.channel);
  drainUntil([] { return false; }, std::chrono::milliseconds(50));
  EXPECT_TRUE(ended.empty());
}

TEST_F(SdlAudioTest, UnplayableFilesFailAtOnce) {
  SdlAudio audio(queue, clock);
  ASSERT_TRUE(audio.open());
  for (const auto& file : {kSounds / "missing.mp3", kSounds / "not_a_sound.mp3"}) {
    SCOPED_TRACE(file.string());
    auto r = audio.play(
        file, 1, [this] { ended.push_back("end"); }, nullptr);
    EXPECT_FALSE(r.ok());
    EXPECT_EQ(r.channel, 0u);
    EXPECT_FALSE(r.error.empty());
  }
  EXPECT_TRUE(audio.playing().empty());
  queue.drain();
  EXPECT_TRUE(ended.empty());
}

TEST_F(SdlAudioTest, OnlyOneOpensTheMixer) {
  SdlAudio first(queue, clock);
  auto level = logLevel();
  setLogLevel(LogLevel::Silent);
  SdlAudio second(queue, clock);
  setLogLevel(level);
  EXPECT_TRUE(first.open());
  EXPECT_FALSE(second.open());
  auto r = second.play(kTone, 1, nullptr, nullptr);
  EXPECT_FALSE(r.ok());
  EXPECT_FALSE(r.error.empty());
  EXPECT_TRUE(first.play(kTone, 1, nullptr, nullptr).ok());
}

TEST_F(SdlAudioTest, FallsBackToTheDummyDriverWhenTheDeviceFails) {
  setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
  auto level = logLevel();
  setLogLevel(LogLevel::Silent);
  SdlAudio audio(queue, clock);
  setLogLevel(level);
  ASSERT_TRUE(audio.open());
  auto r = audio.play(kTone, 1, nullptr, nullptr);
  EXPECT_TRUE(r.ok()) << r.error;
}

}  // namespace
}  // namespace platform

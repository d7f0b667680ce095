/*
 * Checks SdlAudio against real elapsed time, on SDL's dummy driver. Tests play small files through
 * it, and an end handler appends a name to the fixture's list when the event queue is drained.
 * Comparing that list with the sounds left to play shows an end that came twice, or one that came
 * after a stop. Some waits last until an end arrives; others use a condition that never holds,
 * which gives stray ends time to show. The test of closing after silence also uses a manual clock,
 * so sound runs in real time while idle time is moved by hand.
 */
#include "platform/sdl/SdlAudio.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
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
    // Copied at once, because setenv may invalidate the pointer getenv returned.
    if (old) oldDriver_ = old;
    // Kept apart from the string, so a variable set to empty is restored as empty and not removed.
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
      // Drained before the check, since the handlers that make the condition true run in here.
      queue.drain();
      if (done()) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    // Work posted during the last sleep still counts, even though the deadline has passed.
    queue.drain();
    return done();
  }

  // The fixture's members outlive the test body, so the queue and clock are still there when a
  // test's local SdlAudio is destroyed.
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
  // The handler holds its own copy of the name, so it stays valid after the call that made it.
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
  // All three tones began together, so an end wrongly left for the other two would fall due about
  // now.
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
  // The seventeenth sound finds no free channel; it is refused with a reason and gets no end.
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
    // Channel 0 stands for no sound, so a caller can keep the result and test it as a flag.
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
  // The claim on the mixer goes by construction, not by opening: the second object is built before
  // the first opens, and is still the one refused.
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
  // Replaces the value from SetUp. TearDown still restores the one saved before the test, whatever
  // is set here.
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

namespace platform {
namespace {

/// A silent 16-bit stereo WAV of `seconds`, big enough to be streamed.
fs::path writeLongWav(const fs::path& dir, double seconds) {
  fs::create_directories(dir);
  auto file = dir / "long.wav";
  // For 1.3 seconds this gives 57,330 frames; at 4 bytes each (two channels of two bytes) the data
  // takes 229,320 bytes.
  std::uint32_t frames = static_cast<std::uint32_t>(44100 * seconds);
  std::uint32_t data = frames * 4;
  std::string h = "RIFF";
  // WAV numbers are little-endian: shifting out the lowest byte first gives that order on any
  // host.
  auto u32 = [&](std::uint32_t v) {
    for (int i = 0; i < 4; ++i) h += static_cast<char>((v >> (8 * i)) & 0xFF);
  };
  auto u16 = [&](std::uint16_t v) {
    for (int i = 0; i < 2; ++i) h += static_cast<char>((v >> (8 * i)) & 0xFF);
  };
  // The RIFF size leaves out its own first 8 bytes, so it is the other 36 of the 44 header bytes
  // plus the data.
  u32(36 + data);
  h += "WAVEfmt ";
  // The format chunk's 16 bytes: PCM, two channels, sample rate, bytes per second, bytes per
  // frame, bits per sample.
  u32(16);
  u16(1);
  u16(2);
  u32(44100);
  u32(44100 * 4);
  u16(4);
  u16(16);
  h += "data";
  u32(data);
  std::ofstream out(file, std::ios::binary);
  out << h << std::string(data, '\0');
  return file;
}

TEST_F(SdlAudioTest, ALongSoundStreamsEndsOnceAndStopsSilently) {
  SdlAudio audio(queue, clock);
  ASSERT_TRUE(audio.open());
  // The process id keeps test runs going on at the same time out of each other's folder.
  auto dir = fs::temp_directory_path() / ("golvix-stream-" + std::to_string(::getpid()));
  auto longWav = writeLongWav(dir, 1.3);
  // Guards the premise of the test: with its header the file has 229,364 bytes, against the
  // 204,800 asked for here.
  ASSERT_GT(fs::file_size(longWav), 200u * 1024);

  auto streamed = audio.play(
      longWav, 0.3, [this] { ended.push_back("stream"); }, nullptr);
  ASSERT_TRUE(streamed.ok()) << streamed.error;
  // A second long sound while the first streams is decoded like a short one.
  auto second = audio.play(
      longWav, 1, [this] { ended.push_back("second"); }, nullptr);
  ASSERT_TRUE(second.ok()) << second.error;
  audio.stop(second.channel);
  audio.setVolume(streamed.channel, 0.7);
  // The second sound has been stopped, so the streamed one is the only entry left.
  EXPECT_EQ(audio.playing().front().volume, 0.7);
  ASSERT_TRUE(drainUntil([&] { return !ended.empty(); }, std::chrono::milliseconds(4000)));
  EXPECT_EQ(ended, std::vector<std::string>{"stream"});

  // Plays the long file again after its first stream has ended, this time to cut it off with
  // stopAll.
  auto again = audio.play(
      longWav, 1, [this] { ended.push_back("again"); }, nullptr);
  ASSERT_TRUE(again.ok()) << again.error;
  audio.stopAll();
  drainUntil([] { return false; }, std::chrono::milliseconds(300));
  EXPECT_EQ(ended, std::vector<std::string>{"stream"});
  std::error_code ec;
  // With an error code, a failed clean-up does not throw and so cannot fail the test.
  fs::remove_all(dir, ec);
}

}  // namespace
}  // namespace platform

namespace platform {
namespace {

TEST_F(SdlAudioTest, TheDeviceClosesAfterSilenceAndOpensAgainForTheNextSound) {
  ManualClock idleClock;
  Scheduler idle(idleClock);
  SdlAudio audio(queue, clock, &idle);
  ASSERT_TRUE(audio.open());
  auto first = audio.play(
      kTone, 1, [this] { ended.push_back("first"); }, nullptr);
  ASSERT_TRUE(first.ok()) << first.error;
  ASSERT_TRUE(drainUntil([&] { return !ended.empty(); }, std::chrono::milliseconds(3000)));
  EXPECT_FALSE(audio.suspended());
  // The manual clock stood still while the tone played, so silence is counted from zero here:
  // 2,900 ms is short of the limit, and 200 more makes 3,100.
  idleClock.advance(ms(2900));
  idle.fireDue(idleClock.now());
  EXPECT_FALSE(audio.suspended()) << "not before three seconds of silence";
  idleClock.advance(ms(200));
  // Moving the clock closes nothing by itself; the closing is scheduled work that runs when due
  // timers are fired.
  idle.fireDue(idleClock.now());
  EXPECT_TRUE(audio.suspended());

  auto second = audio.play(
      kTone, 1, [this] { ended.push_back("second"); }, nullptr);
  ASSERT_TRUE(second.ok()) << second.error;
  // Checked right after play returns: the device is open again by then, not at some later turn of
  // the loop.
  EXPECT_FALSE(audio.suspended());
  EXPECT_TRUE(drainUntil([&] { return ended.size() == 2; }, std::chrono::milliseconds(3000)));
  // A sound playing again keeps the device open however long it lasts.
  auto third = audio.play(kTone, 1, nullptr, nullptr);
  ASSERT_TRUE(third.ok());
  // Ten seconds pass on the idle clock only; in real time the third tone has hardly begun.
  idleClock.advance(ms(10000));
  idle.fireDue(idleClock.now());
  EXPECT_FALSE(audio.suspended());
}

TEST_F(SdlAudioTest, DecodedSoundsBeyondWhatIsKeptGoOldestFirstButNeverWhilePlaying) {
  // Many different sounds, as spoken texts are: what stays decoded is bounded.
  char dirTemplate[] = "/tmp/golvix-decoded-XXXXXX";
  // mkdtemp writes the final name over the X's, so the template must be a writable array.
  ASSERT_NE(mkdtemp(dirTemplate), nullptr);
  fs::path dir = dirTemplate;
  std::vector<fs::path> files;
  // The copies have equal content but different paths, and each path is decoded and counted
  // separately.
  for (int i = 0; i < 6; ++i) {
    files.push_back(dir / ("fala" + std::to_string(i) + ".mp3"));
    fs::copy_file(kTone, files.back());
  }
  std::size_t each = 0;
  {
    // Measures one decoded tone, so the limits below do not depend on the output format. The block
    // destroys this object before the next one needs the mixer.
    SdlAudio one(queue, clock);
    ASSERT_TRUE(one.open());
    ASSERT_TRUE(one.play(files[0], 1, nullptr, nullptr).ok());
    each = one.decodedBytes();
    one.stopAll();
  }
  ASSERT_GT(each, 0u);

  {
    // Room for two decoded tones. Each is stopped before the next is played, so older ones are
    // free to go.
    SdlAudio audio(queue, clock, nullptr, each * 2);
    ASSERT_TRUE(audio.open());
    for (const auto& f : files) {
      auto r = audio.play(f, 1, nullptr, nullptr);
      ASSERT_TRUE(r.ok()) << r.error;
      audio.stop(r.channel);
    }
    EXPECT_LE(audio.decodedBytes(), each * 3) << "at most what is kept and the newest";

    audio.stopAll();
    std::vector<Channel> playing;
    for (const auto& f : files) playing.push_back(audio.play(f, 1, nullptr, nullptr).channel);
    // Six tones playing take three times the limit, yet all stay: the bound gives way to sounds in
    // use.
    EXPECT_EQ(audio.decodedBytes(), each * files.size()) << "a sound playing is never freed";
    for (Channel c : playing) EXPECT_TRUE(audio.isPlaying(c));
    audio.stopAll();
  }
  fs::remove_all(dir);
}

}  // namespace
}  // namespace platform

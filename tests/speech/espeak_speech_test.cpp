// Speech through the real espeak-ng and its Brazilian voice: a text becomes a
// WAV file in the cache folder, told on the main queue; a text spoken before
// is not spoken again; cancelled requests are never told; the cache keeps to
// its size; a voice that is not there is a clear failure.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <thread>
#include <vector>

#include "platform/audio/SoundLength.h"
#include "platform/core/EventQueue.h"
#include "platform/core/Scope.h"
#include "platform/speech/EspeakSpeech.h"
#include "tests/support/TestGame.h"

namespace platform {
namespace {

namespace fs = std::filesystem;

// Each test gets its own folder and queue. The test thread plays the main loop, so work posted to
// the queue waits until a test drains it. Both members outlive the speech object, which is a local
// of the test body.
class EspeakSpeechTest : public ::testing::Test {
 protected:
  golvix::test::TempDir dir;
  EventQueue queue;

  /// Runs posted work, as the main loop would, until `done` or ten seconds.
  bool drainUntil(const std::function<bool()>& done) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < deadline) {
      // Draining comes before asking, because the callbacks that make `done` true run in here. The
      // short sleep below gives the synthesis time to go on.
      queue.drain();
      if (done()) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    // Past the deadline this gives false instead of hanging, and the caller's ASSERT stops the
    // test.
    return done();
  }
  // The folder is listed in no particular order, so callers compare at most one expected file.
  std::vector<fs::path> cached() {
    std::vector<fs::path> out;
    for (const auto& e : fs::directory_iterator(dir.path() / "fala")) out.push_back(e.path());
    return out;
  }
};

TEST_F(EspeakSpeechTest, ATextBecomesAWavFileToldOnTheMainQueueAndIsSpokenOnce) {
  EspeakSpeech speech(queue, dir.path() / "fala");
  std::optional<SpeechResult> first, again;
  speech.synthesise(
      "quarenta e dois dividido por seis", "pt-br", [&](SpeechResult r) { first = r; }, nullptr);
  EXPECT_TRUE(speech.busy());
  ASSERT_TRUE(drainUntil([&] { return first.has_value(); }));
  ASSERT_TRUE(first->ok()) << first->error;
  EXPECT_FALSE(speech.busy());
  EXPECT_EQ(first->file.parent_path(), dir.path() / "fala");
  // The length is in microseconds: the bounds below are one and six seconds.
  auto length = soundLength(first->file);
  ASSERT_TRUE(length);
  EXPECT_GT(*length, 1'000'000) << "a few words take more than a second";
  EXPECT_LT(*length, 6'000'000);

  auto size = fs::file_size(first->file);
  speech.synthesise(
      "quarenta e dois dividido por seis", "pt-br", [&](SpeechResult r) { again = r; }, nullptr);
  ASSERT_TRUE(drainUntil([&] { return again.has_value(); }));
  EXPECT_EQ(again->file, first->file);
  EXPECT_EQ(fs::file_size(again->file), size);
  EXPECT_EQ(cached().size(), 1u) << "found in the cache, not spoken again";
}

TEST_F(EspeakSpeechTest, ACancelledRequestIsNeverToldAndTheNextOneIs) {
  EspeakSpeech speech(queue, dir.path() / "fala");
  bool toldCancelled = false;
  std::optional<SpeechResult> next;
  {
    // The scope ends at the closing brace, before the queue is drained once, so the request is
    // cancelled before its result can be told.
    Scope screen;
    speech.synthesise(
        "sete vezes oito", "pt-br", [&](SpeechResult) { toldCancelled = true; }, &screen);
  }
  speech.synthesise(
      "oito vezes sete", "pt-br", [&](SpeechResult r) { next = r; }, nullptr);
  ASSERT_TRUE(drainUntil([&] { return next.has_value(); }));
  EXPECT_TRUE(next->ok()) << next->error;
  // The second result alone proves little: waiting until nothing is busy, then draining once more,
  // gives a late callback of the cancelled request its chance to show.
  ASSERT_TRUE(drainUntil([&] { return !speech.busy(); }));
  queue.drain();
  EXPECT_FALSE(toldCancelled);
}

TEST_F(EspeakSpeechTest, TheCacheKeepsToItsSizeNewestFirst) {
  EspeakSpeech speech(queue, dir.path() / "fala", 1);
  std::vector<SpeechResult> results;
  for (const char* t : {"um", "dois", "três"}) {
    speech.synthesise(
        t, "pt-br", [&](SpeechResult r) { results.push_back(r); }, nullptr);
    // Each text is finished before the next is asked for, which fixes the files' ages: "três" is
    // the newest. The drain after it delivers a result posted just as the work ended.
    ASSERT_TRUE(drainUntil([&] { return !speech.busy(); }));
    queue.drain();
  }
  ASSERT_EQ(results.size(), 3u);
  EXPECT_EQ(cached(), (std::vector<fs::path>{results[2].file})) << "only the newest stays";
}

TEST_F(EspeakSpeechTest, AVoiceThatIsNotThereIsAClearFailure) {
  EspeakSpeech speech(queue, dir.path() / "fala");
  std::optional<SpeechResult> r;
  speech.synthesise(
      "olá", "xx-nenhuma", [&](SpeechResult x) { r = x; }, nullptr);
  ASSERT_TRUE(drainUntil([&] { return r.has_value(); }));
  EXPECT_FALSE(r->ok());
  // The failure comes through the same callback as a success, and its text must name the voice
  // asked for.
  EXPECT_NE(r->error.find("xx-nenhuma"), std::string::npos) << r->error;
}

}  // namespace
}  // namespace platform

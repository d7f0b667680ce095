#pragma once
// Speech for tests: each text becomes a silent WAV file as long as the text
// would take to say (60 ms a character), ready at the next turn of the event
// queue, with every request kept for the test to read.

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/audio/Speech.h"
#include "platform/core/EventQueue.h"
#include "tests/support/TestGame.h"

namespace golvix::test {

class FakeSpeech final : public platform::Speech {
 public:
  static constexpr int kMsPerCharacter = 60;

  explicit FakeSpeech(platform::EventQueue& queue);
  void synthesise(std::string text, std::string voice,
                  std::function<void(platform::SpeechResult)> done,
                  platform::Scope* scope) override;
  bool busy() const override { return false; }

  struct Request {
    std::string text, voice;
  };
  std::vector<Request> requests;
  /// Every request fails, as with no voice installed.
  bool failing = false;

 private:
  platform::EventQueue& queue_;
  TempDir dir_;
  int files_ = 0;
};

/// Options for a game that reads aloud with a FakeSpeech; `out` is told it.
TestGameOptions readingAloud(FakeSpeech** out, bool on = true);

}  // namespace golvix::test

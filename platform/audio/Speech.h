#pragma once
// Text to speech, made into a sound file that plays like any other sound, so it
// mixes with the rest and stops with its scope.

#include <filesystem>
#include <functional>
#include <string>

#include "platform/core/Scope.h"

namespace platform {

struct SpeechResult {
  std::filesystem::path file;  ///< a WAV file; empty on failure
  std::string error;           ///< why nothing could be spoken
  bool ok() const { return !file.empty(); }
};

class Speech {
 public:
  virtual ~Speech() = default;
  /// Speaks `text` in `voice` (a language tag, "pt-br") into a WAV file, away
  /// from the main thread; requests are served in order. `done` runs on the main
  /// thread, unless `scope` was cancelled first (which also drops the work).
  virtual void synthesise(std::string text, std::string voice,
                          std::function<void(SpeechResult)> done, Scope* scope) = 0;
  /// Some request is still being spoken (its result not yet posted). Scripts on
  /// the virtual clock wait for it, as real time would have.
  virtual bool busy() const = 0;
};

}  // namespace platform

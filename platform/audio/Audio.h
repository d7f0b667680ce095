#pragma once
// Sound playback: a file once per request, a per-playback volume, an end event,
// and stopping every sound.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "platform/core/Clock.h"
#include "platform/core/Scope.h"

namespace platform {

/// One playback. 0 never names a playback.
using Channel = std::uint64_t;

struct PlayResult {
  Channel channel = 0;
  std::string error;  ///< why the sound could not be loaded or played
  bool ok() const { return channel != 0; }
};

struct PlayingSound {
  std::filesystem::path file;
  double volume = 1;
  Micros elapsed = 0;
};

class Audio {
 public:
  virtual ~Audio() = default;
  /// Plays the file once at volume 0..1. A failure is returned at once and no end
  /// event follows. Otherwise onEnd runs on the main thread when the sound has
  /// played to its end, unless it was stopped or its scope cancelled (cancelling
  /// the scope also stops the sound).
  virtual PlayResult play(const std::filesystem::path& file, double volume,
                          std::function<void()> onEnd, Scope* scope) = 0;
  virtual void setVolume(Channel channel, double volume) = 0;
  /// Stops one playback; its end event never comes.
  virtual void stop(Channel channel) = 0;
  /// Stops every playback; no end events come.
  virtual void stopAll() = 0;
  virtual bool isPlaying(Channel channel) const = 0;
  virtual std::vector<PlayingSound> playing() const = 0;
};

}  // namespace platform

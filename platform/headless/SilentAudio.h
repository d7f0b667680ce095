#pragma once
// Sound without a device, for the headless mode and the tests: every sound
// "plays" for its real length on the scheduler's clock, so end events come when
// they would with speakers, and a file the game could not play fails the same way.

#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/audio/Audio.h"
#include "platform/core/Scheduler.h"

namespace platform {

class SilentAudio final : public Audio {
 public:
  /// `cacheHint`, when given, is a folder whose sound files are measured at once,
  /// so the first play of each reads nothing from disk.
  explicit SilentAudio(Scheduler& scheduler, std::filesystem::path cacheHint = {});
  ~SilentAudio() override;
  SilentAudio(const SilentAudio&) = delete;
  SilentAudio& operator=(const SilentAudio&) = delete;

  PlayResult play(const std::filesystem::path& file, double volume, std::function<void()> onEnd,
                  Scope* scope) override;
  void setVolume(Channel channel, double volume) override;
  void stop(Channel channel) override;
  void stopAll() override;
  bool isPlaying(Channel channel) const override;
  std::vector<PlayingSound> playing() const override;

 private:
  struct Playback {
    std::filesystem::path file;
    double volume = 1;
    Micros startedAt = 0;
    Micros length = 0;
    Scheduler::TimerId timer = 0;
    std::function<void()> onEnd;
    ScopedWork work;
  };
  /// A file's length as last measured, with what identified that version of it.
  struct Measure {
    std::optional<Micros> length;
    std::filesystem::file_time_type modified;
    std::uintmax_t size = 0;
  };

  /// The length of a file, from the cache while the file is unchanged; nullopt
  /// with `error` set when it cannot play.
  std::optional<Micros> measure(const std::filesystem::path& file, std::string& error);
  void finish(Channel channel);
  /// Forgets a playback without its end event.
  void drop(Channel channel);

  Scheduler& scheduler_;
  std::map<Channel, Playback> playbacks_;
  std::map<std::filesystem::path, Measure> lengths_;
  Channel nextChannel_ = 1;
};

}  // namespace platform

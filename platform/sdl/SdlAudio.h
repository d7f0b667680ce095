#pragma once
// Sound through SDL_mixer: each playback on a mixer channel of its own, end
// events carried to the main thread. A long sound (the soundtrack) streams from
// its file on the mixer's music stream instead of being decoded whole. Without an audio device it
// falls back to SDL's dummy driver, so sounds play silently and still end on time.

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/audio/Audio.h"
#include "platform/core/EventQueue.h"
#include "platform/core/Scheduler.h"

struct _Mix_Music;

namespace platform {

struct MixerLibrary;

class SdlAudio final : public Audio {
 public:
  /// Decoded sounds kept for their next play. Past this, the ones played longest
  /// ago go: spoken texts are many, and each plays a few times at most.
  static constexpr std::size_t kKeepDecoded = 24u << 20;

  /// Opens the audio device (or the dummy one) on a thread of its own, so the
  /// first frame never waits for it; the first play does. End events are posted to
  /// `mainQueue`; elapsed times read `clock`. Only one may be open at a time, as
  /// the mixer is one per process; a second one fails every play.
  /// With `idle`, the device is closed after a few seconds with nothing playing
  /// (an open device wakes the machine dozens of times a second) and opened
  /// again at the next play.
  SdlAudio(EventQueue& mainQueue, const Clock& clock, Scheduler* idle = nullptr,
           std::size_t keepDecoded = kKeepDecoded);
  ~SdlAudio() override;
  SdlAudio(const SdlAudio&) = delete;
  SdlAudio& operator=(const SdlAudio&) = delete;

  PlayResult play(const std::filesystem::path& file, double volume, std::function<void()> onEnd,
                  Scope* scope) override;
  void setVolume(Channel channel, double volume) override;
  void stop(Channel channel) override;
  void stopAll() override;
  bool isPlaying(Channel channel) const override;
  std::vector<PlayingSound> playing() const override;

  /// False when no device, not even the dummy one, could be opened.
  bool open() {
    awaitOpen();
    return open_;
  }
  /// The device is closed for now, to be opened at the next play.
  bool suspended() const { return suspended_; }
  /// What the decoded sounds kept take, in bytes.
  std::size_t decodedBytes() const;

 private:
  friend struct SdlAudioEnd;
  struct Chunk;
  struct Playback {
    std::filesystem::path file;
    double volume = 1;
    Micros startedAt = 0;
    Micros length = 0;
    int mixerChannel = -1;  ///< kStream for the music stream
    std::function<void()> onEnd;
    ScopedWork work;
  };

  static constexpr int kStream = -1;

  bool openDevice();
  /// Waits for the first opening of the device, then sets the mixer up.
  void awaitOpen();
  void startMixer();
  void noteIdle();
  void suspend();
  PlayResult playStream(const std::filesystem::path& file, double volume,
                        std::function<void()> onEnd, Scope* scope);
  const Chunk* load(const std::filesystem::path& file, std::string& error);
  /// Frees decoded sounds played longest ago, beyond what is worth keeping.
  void forgetOldChunks();
  /// A mixer channel reported its sound done; runs on the main thread.
  void ended(int mixerChannel, Channel channel);
  void halt(Channel channel);
  /// Notes a playback that has started, so its end and its scope are followed.
  PlayResult keep(Channel channel, const std::filesystem::path& file, double volume, Micros length,
                  int mixerChannel, std::function<void()> onEnd, Scope* scope);

  EventQueue& queue_;
  const Clock& clock_;
  bool linked_ = false;     // this object receives the mixer's channel ends
  bool subsystem_ = false;  // SDL's audio subsystem is initialised by us
  bool open_ = false;
  std::thread opening_;
  bool opened_ = false;  ///< what the opening thread found
  bool suspended_ = false;
  Scheduler* idle_ = nullptr;
  std::size_t keepDecoded_;
  Scheduler::TimerId idleTimer_ = 0;
  std::string openError_;
  int frequency_ = 0;
  int bytesPerFrame_ = 0;
  std::shared_ptr<bool> alive_;
  std::map<std::filesystem::path, std::unique_ptr<Chunk>> chunks_;
  std::uint64_t uses_ = 0;
  std::map<Channel, Playback> playbacks_;
  /// SDL_mixer, once the opening thread has opened it.
  const MixerLibrary* mix_ = nullptr;
  ::_Mix_Music* stream_ = nullptr;  ///< the long sound loaded on the music stream
  std::filesystem::path streamFile_;
  Channel nextChannel_ = 1;
};

}  // namespace platform

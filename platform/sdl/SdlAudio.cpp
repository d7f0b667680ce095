#include "platform/sdl/SdlAudio.h"

#include <SDL.h>
#include <SDL_mixer.h>
#include <dlfcn.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <mutex>
#include <system_error>

#include "platform/core/Log.h"
#include "platform/sdl/MixerLibrary.h"

namespace platform {
namespace {

constexpr int kMixerChannels = 16;
constexpr int kFrequency = 44100;
// 2048 frames: 46 ms of latency, half the wake-ups of 1024 while music plays.
constexpr int kBufferFrames = 2048;
// Silence this long closes the device until the next sound.
constexpr Micros kIdleClose = 3'000'000;
// Files above this size stream: decoding a 30 s soundtrack whole costs ~5 MB and
// a 30 ms stall on the main thread.
constexpr std::uintmax_t kStreamAbove = 200 * 1024;

// Mix_ChannelFinished takes a plain function, so what it needs lives here. It is
// called on the audio thread after a natural end, and on the calling thread inside
// Mix_HaltChannel; either way with the mixer locked, so it touches no Mix_* call
// and only hands (mixer channel, playback) to the main thread.
struct MixerLink {
  std::mutex mutex;
  EventQueue* queue = nullptr;
  SdlAudio* owner = nullptr;
  std::weak_ptr<bool> alive;
  // The playback each mixer channel holds; 0 once its end has been reported. A
  // channel is handed out again only at 0, so an end always names the playback
  // that really ended and a reused channel never reports for an old one.
  std::array<Channel, kMixerChannels> current{};
  Channel stream = 0;  ///< the playback on the music stream, 0 once reported
};

MixerLink gLink;

// Volumes outside 0..1 are held to it; NaN counts as silence.
double clampVolume(double v) {
  return v >= 0 ? std::min(v, 1.0) : 0.0;
}

int mixVolume(double v) {
  return static_cast<int>(std::lround(clampVolume(v) * MIX_MAX_VOLUME));
}

// alsa-lib writes lines of its own on stderr when no sound card answers; our own
// single line says so, and alsa's go to the debug log.
void alsaLine(const char* file, int line, const char* function, int err, const char* fmt, ...) {
  if (logLevel() > LogLevel::Debug) return;
  char text[512];
  va_list args;
  va_start(args, fmt);
  std::vsnprintf(text, sizeof text, fmt, args);
  va_end(args);
  logDebug("audio: alsa ", file, ":", line, " ", function, ": ", text, err ? " (error)" : "");
}

void quietAlsa() {
  static const bool done = [] {
    // The same library SDL opens for its ALSA driver; it stays loaded.
    void* lib = dlopen("libasound.so.2", RTLD_LAZY | RTLD_LOCAL);
    if (!lib) return false;
    using Handler = void (*)(const char*, int, const char*, int, const char*, ...);
    auto set = reinterpret_cast<int (*)(Handler)>(dlsym(lib, "snd_lib_error_set_handler"));
    return set && set(alsaLine) == 0;
  }();
  (void)done;
}

}  // namespace

struct SdlAudio::Chunk {
  Mix_Chunk* chunk = nullptr;
  Micros length = 0;
  std::uint64_t lastUse = 0;
};

// Reaches SdlAudio's private ended() from the plain callback below.
struct SdlAudioEnd {
  static void post(int mixerChannel) {
    if (mixerChannel < SdlAudio::kStream || mixerChannel >= kMixerChannels) return;
    EventQueue* queue;
    SdlAudio* owner;
    std::weak_ptr<bool> alive;
    Channel channel;
    {
      std::lock_guard lock(gLink.mutex);
      if (!gLink.queue) return;
      queue = gLink.queue;
      owner = gLink.owner;
      alive = gLink.alive;
      Channel& slot =
          mixerChannel == SdlAudio::kStream ? gLink.stream : gLink.current[mixerChannel];
      channel = slot;
      slot = 0;
    }
    if (channel == 0) return;  // stopped by us: no end event
    queue->post([owner, alive = std::move(alive), mixerChannel, channel] {
      if (alive.lock()) owner->ended(mixerChannel, channel);
    });
  }
};

namespace {
void onChannelFinished(int mixerChannel) {
  SdlAudioEnd::post(mixerChannel);
}
void onStreamFinished() {
  SdlAudioEnd::post(-1);
}
}  // namespace

SdlAudio::SdlAudio(EventQueue& mainQueue, const Clock& clock, Scheduler* idle,
                   std::size_t keepDecoded)
    : queue_(mainQueue),
      clock_(clock),
      idle_(idle),
      keepDecoded_(keepDecoded),
      alive_(std::make_shared<bool>(true)) {
  {
    std::lock_guard lock(gLink.mutex);
    if (!gLink.queue) {
      gLink.queue = &queue_;
      gLink.owner = this;
      gLink.alive = alive_;
      gLink.current.fill(0);
      gLink.stream = 0;
      linked_ = true;
    }
  }
  if (!linked_) {
    openError_ = "another SdlAudio holds the mixer";
    logError("audio: ", openError_);
    return;
  }
  opening_ = std::thread([this] {
    quietAlsa();
    opened_ = openDevice();
    // SDL keeps per-thread state (its error text) that only its own threads free.
    SDL_TLSCleanup();
  });
}

void SdlAudio::awaitOpen() {
  if (!opening_.joinable()) return;
  opening_.join();
  if (!opened_) return;
  open_ = true;
  startMixer();
}

void SdlAudio::startMixer() {
  mix_->AllocateChannels(kMixerChannels);
  mix_->ChannelFinished(onChannelFinished);
  mix_->HookMusicFinished(onStreamFinished);
}

void SdlAudio::noteIdle() {
  if (!idle_ || !playbacks_.empty() || suspended_ || !open_) return;
  if (idleTimer_) idle_->cancel(idleTimer_);
  idleTimer_ = idle_->after(kIdleClose, [this] {
    idleTimer_ = 0;
    if (playbacks_.empty()) suspend();
  });
}

void SdlAudio::suspend() {
  mix_->ChannelFinished(nullptr);
  mix_->HookMusicFinished(nullptr);
  mix_->HaltChannel(-1);
  mix_->HaltMusic();
  if (stream_) mix_->FreeMusic(stream_);
  stream_ = nullptr;
  streamFile_.clear();
  // Decoded for this opening of the device; the next one may differ.
  for (auto& [file, c] : chunks_) mix_->FreeChunk(c->chunk);
  chunks_.clear();
  mix_->CloseAudio();
  if (subsystem_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
  subsystem_ = false;
  suspended_ = true;
  logDebug("audio: device closed while nothing plays");
}

bool SdlAudio::openDevice() {
  std::string error;
  if (!mix_) mix_ = mixerLibrary(&error);
  if (!mix_) {
    openError_ = "no audio output: " + error;
    logError("audio: ", openError_);
    return false;
  }
  auto tryOpen = [this, &error] {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
      error = SDL_GetError();
      return false;
    }
    subsystem_ = true;
    if (mix_->OpenAudio(kFrequency, AUDIO_S16SYS, 2, kBufferFrames) == 0) return true;
    error = SDL_GetError();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    subsystem_ = false;
    return false;
  };
  if (!tryOpen()) {
    // No device (common on CI and on some laptops): the dummy driver keeps time
    // like a real one, so the game still gets its end events.
    logWarn("audio: no device (", error, "), sounds will be silent");
    SDL_SetHintWithPriority(SDL_HINT_AUDIODRIVER, "dummy", SDL_HINT_OVERRIDE);
    bool opened = tryOpen();
    // Only this opening is forced; the environment's choice holds again after it.
    SDL_ResetHint(SDL_HINT_AUDIODRIVER);
    if (!opened) {
      openError_ = "no audio output: " + error;
      logError("audio: ", openError_);
      return false;
    }
  }
  int frequency = 0, channels = 0;
  Uint16 format = 0;
  mix_->QuerySpec(&frequency, &format, &channels);
  frequency_ = frequency;
  bytesPerFrame_ = channels * static_cast<int>(SDL_AUDIO_BITSIZE(format) / 8);
  // MP3 support may be loaded on demand; WAV needs nothing, so a failure only warns.
  if ((mix_->Init(MIX_INIT_MP3) & MIX_INIT_MP3) == 0)
    logWarn("audio: MP3 decoding unavailable: ", SDL_GetError());
  return true;
}

SdlAudio::~SdlAudio() {
  awaitOpen();
  if (idle_ && idleTimer_) idle_->cancel(idleTimer_);
  if (linked_) {
    std::lock_guard lock(gLink.mutex);
    gLink.queue = nullptr;
    gLink.owner = nullptr;
    gLink.alive.reset();
    gLink.current.fill(0);
    gLink.stream = 0;
  }
  alive_.reset();  // end events already posted find nobody
  if (open_ && !suspended_) {
    mix_->ChannelFinished(nullptr);
    mix_->HookMusicFinished(nullptr);
    mix_->HaltChannel(-1);
    mix_->HaltMusic();
  }
  if (stream_) mix_->FreeMusic(stream_);
  for (auto& [file, c] : chunks_) mix_->FreeChunk(c->chunk);
  if (open_) {
    if (!suspended_) mix_->CloseAudio();
    mix_->Quit();
  }
  if (subsystem_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

std::size_t SdlAudio::decodedBytes() const {
  std::size_t total = 0;
  for (const auto& [file, c] : chunks_) total += c->chunk->alen;
  return total;
}

void SdlAudio::forgetOldChunks() {
  std::size_t total = decodedBytes();
  while (total > keepDecoded_) {
    auto oldest = chunks_.end();
    for (auto it = chunks_.begin(); it != chunks_.end(); ++it) {
      bool playing = std::any_of(playbacks_.begin(), playbacks_.end(), [&](const auto& p) {
        return p.second.mixerChannel != kStream && p.second.file == it->first;
      });
      if (!playing && (oldest == chunks_.end() || it->second->lastUse < oldest->second->lastUse))
        oldest = it;
    }
    if (oldest == chunks_.end()) return;  // all of them are playing
    total -= oldest->second->chunk->alen;
    mix_->FreeChunk(oldest->second->chunk);
    chunks_.erase(oldest);
  }
}

const SdlAudio::Chunk* SdlAudio::load(const std::filesystem::path& file, std::string& error) {
  auto it = chunks_.find(file);
  if (it != chunks_.end()) {
    it->second->lastUse = ++uses_;
    return it->second.get();
  }
  forgetOldChunks();
  std::error_code ec;
  if (!std::filesystem::is_regular_file(file, ec)) {
    error = "no such sound file: " + file.string();
    return nullptr;
  }
  Mix_Chunk* chunk = mix_->LoadWAV_RW(SDL_RWFromFile(file.c_str(), "rb"), 1);
  if (!chunk) {
    error = "cannot decode " + file.string() + ": " + SDL_GetError();
    return nullptr;
  }
  auto c = std::make_unique<Chunk>();
  c->chunk = chunk;
  c->lastUse = ++uses_;
  if (frequency_ > 0 && bytesPerFrame_ > 0)
    c->length = static_cast<Micros>(chunk->alen / static_cast<Uint32>(bytesPerFrame_)) * 1'000'000 /
                frequency_;
  return chunks_.emplace(file, std::move(c)).first->second.get();
}

PlayResult SdlAudio::play(const std::filesystem::path& file, double volume,
                          std::function<void()> onEnd, Scope* scope) {
  awaitOpen();
  if (!open_) return {0, openError_};
  if (scope && scope->cancelled()) return {0, "its scope was already cancelled"};
  if (idleTimer_) {
    idle_->cancel(idleTimer_);
    idleTimer_ = 0;
  }
  if (suspended_) {
    if (!openDevice()) return {0, openError_};
    suspended_ = false;
    startMixer();
  }
  std::string error;
  std::error_code ec;
  auto size = std::filesystem::file_size(file, ec);
  if (!ec && size > kStreamAbove) {
    bool streamFree;
    {
      std::lock_guard lock(gLink.mutex);
      streamFree = gLink.stream == 0;
    }
    // Two long sounds at once: the second is decoded like any other.
    if (streamFree) return playStream(file, volume, std::move(onEnd), scope);
  }
  const Chunk* chunk = load(file, error);
  if (!chunk) return {0, error};

  Channel channel = nextChannel_++;
  int mixerChannel = -1;
  {
    std::lock_guard lock(gLink.mutex);
    for (int i = 0; i < kMixerChannels && mixerChannel < 0; ++i)
      if (gLink.current[i] == 0) mixerChannel = i;
    if (mixerChannel >= 0) gLink.current[mixerChannel] = channel;
  }
  if (mixerChannel < 0) return {0, "all " + std::to_string(kMixerChannels) + " channels are busy"};

  // Volume belongs to the mixer channel, not to the chunk (a chunk's volume would
  // be shared by every playback of the file), so it is set at every play.
  mix_->Volume(mixerChannel, mixVolume(volume));
  if (mix_->PlayChannelTimed(mixerChannel, chunk->chunk, 0, -1) < 0) {
    {
      std::lock_guard lock(gLink.mutex);
      if (gLink.current[mixerChannel] == channel) gLink.current[mixerChannel] = 0;
    }
    return {0, "cannot play " + file.string() + ": " + SDL_GetError()};
  }

  return keep(channel, file, volume, chunk->length, mixerChannel, std::move(onEnd), scope);
}

PlayResult SdlAudio::playStream(const std::filesystem::path& file, double volume,
                                std::function<void()> onEnd, Scope* scope) {
  if (!stream_ || streamFile_ != file) {
    if (stream_) mix_->FreeMusic(stream_);
    streamFile_.clear();
    stream_ = mix_->LoadMUS(file.c_str());
    if (!stream_) return {0, "cannot decode " + file.string() + ": " + SDL_GetError()};
    streamFile_ = file;
  }
  Channel channel = nextChannel_++;
  {
    std::lock_guard lock(gLink.mutex);
    gLink.stream = channel;
  }
  mix_->VolumeMusic(mixVolume(volume));
  if (mix_->PlayMusic(stream_, 1) < 0) {
    {
      std::lock_guard lock(gLink.mutex);
      if (gLink.stream == channel) gLink.stream = 0;
    }
    return {0, "cannot play " + file.string() + ": " + SDL_GetError()};
  }
  double seconds = mix_->MusicDuration(stream_);
  return keep(channel, file, volume, seconds > 0 ? static_cast<Micros>(seconds * 1e6) : 0, kStream,
              std::move(onEnd), scope);
}

PlayResult SdlAudio::keep(Channel channel, const std::filesystem::path& file, double volume,
                          Micros length, int mixerChannel, std::function<void()> onEnd,
                          Scope* scope) {
  Playback p;
  p.file = file;
  p.volume = clampVolume(volume);
  p.startedAt = clock_.now();
  p.length = length;
  p.mixerChannel = mixerChannel;
  p.onEnd = std::move(onEnd);
  p.work = ScopedWork(scope, [this, channel] { halt(channel); });
  playbacks_.emplace(channel, std::move(p));
  return {channel, {}};
}

void SdlAudio::ended(int mixerChannel, Channel channel) {
  auto it = playbacks_.find(channel);
  // Not found: stopped after its end was posted, so its end event never comes.
  if (it == playbacks_.end() || it->second.mixerChannel != mixerChannel) return;
  auto onEnd = std::move(it->second.onEnd);
  playbacks_.erase(it);
  if (onEnd) onEnd();
  noteIdle();
}

void SdlAudio::halt(Channel channel) {
  auto it = playbacks_.find(channel);
  if (it == playbacks_.end()) return;
  int mixerChannel = it->second.mixerChannel;
  playbacks_.erase(it);
  bool stillOurs;
  {
    std::lock_guard lock(gLink.mutex);
    Channel& slot = mixerChannel == kStream ? gLink.stream : gLink.current[mixerChannel];
    stillOurs = slot == channel;
    // Cleared first, so the callback inside the halt reports nothing.
    if (stillOurs) slot = 0;
  }
  // A channel whose sound already ended may be playing someone else's by now.
  if (stillOurs) {
    if (mixerChannel == kStream)
      mix_->HaltMusic();
    else
      mix_->HaltChannel(mixerChannel);
  }
  noteIdle();
}

void SdlAudio::setVolume(Channel channel, double volume) {
  auto it = playbacks_.find(channel);
  if (it == playbacks_.end()) return;
  it->second.volume = clampVolume(volume);
  int mixerChannel = it->second.mixerChannel;
  bool stillOurs;
  {
    std::lock_guard lock(gLink.mutex);
    stillOurs = (mixerChannel == kStream ? gLink.stream : gLink.current[mixerChannel]) == channel;
  }
  if (!stillOurs) return;
  if (mixerChannel == kStream)
    mix_->VolumeMusic(mixVolume(volume));
  else
    mix_->Volume(mixerChannel, mixVolume(volume));
}

void SdlAudio::stop(Channel channel) {
  halt(channel);
}

void SdlAudio::stopAll() {
  while (!playbacks_.empty()) halt(playbacks_.begin()->first);
}

bool SdlAudio::isPlaying(Channel channel) const {
  return playbacks_.count(channel) != 0;
}

std::vector<PlayingSound> SdlAudio::playing() const {
  std::vector<PlayingSound> out;
  Micros now = clock_.now();
  for (const auto& [channel, p] : playbacks_)
    out.push_back({p.file, p.volume, std::clamp(now - p.startedAt, Micros{0}, p.length)});
  return out;
}

}  // namespace platform

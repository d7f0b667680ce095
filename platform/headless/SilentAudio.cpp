/*
 * Plays sounds as timers: play() measures the file, enters a playback under a new channel and
 * schedules finish() for when its length has passed. A playback leaves playbacks_ either through
 * finish(), which then runs its end handler, or through drop(), which cancels the timer and runs
 * no handler; stop(), stopAll() and a cancelled scope take the second way. The destructor cancels
 * the remaining timers because they call back into this object.
 */
#include "platform/headless/SilentAudio.h"

#include <algorithm>
#include <cctype>
#include <system_error>

#include "platform/audio/SoundLength.h"
#include "platform/core/Log.h"

namespace platform {
namespace {

namespace fs = std::filesystem;

// Volumes outside 0..1 are held to it; NaN counts as silence.
double clampVolume(double v) {
  return v >= 0 ? std::min(v, 1.0) : 0.0;
}

bool isSoundFile(const fs::path& p) {
  auto ext = p.extension().string();
  // Lower-cased so that SONG.MP3 counts too; the unsigned char matters because std::tolower is
  // undefined for negative values.
  std::transform(ext.begin(), ext.end(), ext.begin(),
                 [](unsigned char c) { return std::tolower(c); });
  return ext == ".mp3" || ext == ".wav";
}

}  // namespace

SilentAudio::SilentAudio(Scheduler& scheduler, std::filesystem::path cacheHint)
    : scheduler_(scheduler) {
  if (cacheHint.empty()) return;
  std::error_code ec, entryError;
  // A folder that cannot be opened yields the end iterator and sets ec, so the loop is skipped and
  // the reason logged below. Subfolders are not searched.
  for (const auto& entry : fs::directory_iterator(cacheHint, ec)) {
    if (entry.is_regular_file(entryError) && isSoundFile(entry.path())) {
      std::string error;
      if (!measure(entry.path(), error)) logWarn("sound not measured ahead: ", error);
    }
  }
  if (ec) logWarn("sounds not measured ahead in ", cacheHint.string(), ": ", ec.message());
}

SilentAudio::~SilentAudio() {
  // Scopes and the scheduler may outlive this object: leave nothing of it behind.
  for (auto& [channel, p] : playbacks_) scheduler_.cancel(p.timer);
}

std::optional<Micros> SilentAudio::measure(const std::filesystem::path& file, std::string& error) {
  std::error_code ec;
  bool regular = fs::is_regular_file(file, ec);
  auto size = regular ? fs::file_size(file, ec) : 0;
  auto modified = regular && !ec ? fs::last_write_time(file, ec) : fs::file_time_type{};
  if (!regular || ec) {
    error = "no such sound file: " + file.string();
    return std::nullopt;
  }
  auto it = lengths_.find(file);
  // A rewritten file is measured again, so a regenerated sound needs no restart.
  if (it == lengths_.end() || it->second.size != size || it->second.modified != modified)
    it = lengths_.insert_or_assign(file, Measure{soundLength(file), modified, size}).first;
  // An unplayable file is cached as well, with an empty length, so it is not read again until its
  // size or time changes.
  if (!it->second.length) error = "not a playable MP3 or WAV file: " + file.string();
  return it->second.length;
}

PlayResult SilentAudio::play(const std::filesystem::path& file, double volume,
                             std::function<void()> onEnd, Scope* scope) {
  if (scope && scope->cancelled()) return {0, "its scope was already cancelled"};
  std::string error;
  auto length = measure(file, error);
  if (!length) return {0, error};

  // Both callbacks below hold the channel number, not the entry, so one that comes late finds
  // nothing in the map and does nothing.
  Channel channel = nextChannel_++;
  Playback p;
  p.file = file;
  p.volume = clampVolume(volume);
  p.startedAt = scheduler_.clock().now();
  p.length = *length;
  p.onEnd = std::move(onEnd);
  // The scope hook and not the timer's own scope: cancelling must also forget the
  // playback, so that it leaves playing() at once.
  p.timer = scheduler_.after(p.length, [this, channel] { finish(channel); });
  p.work = ScopedWork(scope, [this, channel] { drop(channel); });
  playbacks_.emplace(channel, std::move(p));
  return {channel, {}};
}

void SilentAudio::finish(Channel channel) {
  auto it = playbacks_.find(channel);
  if (it == playbacks_.end()) return;
  auto onEnd = std::move(it->second.onEnd);
  playbacks_.erase(it);
  // Gone before the handler runs, which may play, stop or cancel anything.
  if (onEnd) onEnd();
}

void SilentAudio::drop(Channel channel) {
  auto it = playbacks_.find(channel);
  if (it == playbacks_.end()) return;
  scheduler_.cancel(it->second.timer);
  playbacks_.erase(it);
}

void SilentAudio::setVolume(Channel channel, double volume) {
  auto it = playbacks_.find(channel);
  if (it != playbacks_.end()) it->second.volume = clampVolume(volume);
}

void SilentAudio::stop(Channel channel) {
  drop(channel);
}

// drop() erases the entry it is given, so the first one is taken afresh each time.
void SilentAudio::stopAll() {
  while (!playbacks_.empty()) drop(playbacks_.begin()->first);
}

bool SilentAudio::isPlaying(Channel channel) const {
  return playbacks_.count(channel) != 0;
}

std::vector<PlayingSound> SilentAudio::playing() const {
  std::vector<PlayingSound> out;
  // A sound of 500000 started at 1000000 stands at 200000 when the clock reads 1200000; past its
  // end but before finish() has run, it stays at 500000.
  Micros now = scheduler_.clock().now();
  for (const auto& [channel, p] : playbacks_)
    out.push_back({p.file, p.volume, std::clamp(now - p.startedAt, Micros{0}, p.length)});
  return out;
}

}  // namespace platform

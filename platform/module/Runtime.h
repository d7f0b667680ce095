#pragma once
// Everything a screen module reaches of the platform, in one place: the stage,
// the clock and timers, tweens, module loading, sound, the local store, HTTP,
// input and the application's exit.

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Clock.h"
#include "platform/core/EventQueue.h"
#include "platform/core/Scheduler.h"
#include "platform/display/InputRouter.h"
#include "platform/display/Stage.h"
#include "platform/display/Tweens.h"
#include "platform/module/BehaviourTable.h"
#include "platform/module/ModuleLoader.h"

namespace platform {

class Audio;
class Speech;
class HttpClient;
class LocalStore;
class FontSource;
class Slot;

/// The program's settings by name. The program says which exist, where they come
/// from and what they default to; the runtime only carries them to the screens.
class Settings {
 public:
  void set(std::string key, std::string value) { values_[std::move(key)] = std::move(value); }
  /// The value given for the setting, or `fallback` when none was.
  std::string get(std::string_view key, std::string_view fallback = {}) const {
    auto it = values_.find(key);
    return it == values_.end() ? std::string(fallback) : it->second;
  }

 private:
  std::map<std::string, std::string, std::less<>> values_;
};

/// The cancellable event sent before the application exits.
struct ExitingEvent {
  bool cancelled = false;
  void preventDefault() { cancelled = true; }
};

/// What the runtime works with; they outlive it.
struct RuntimeServices {
  const Clock& clock;
  Scheduler& scheduler;
  EventQueue& events;
  Audio& audio;
  HttpClient& http;
  LocalStore& store;
  FontSource& fonts;
  Speech* speech = nullptr;  ///< none: nothing can be read aloud
};

class Runtime {
 public:
  /// `behaviours` binds module files to their code; it outlives the runtime.
  Runtime(RuntimeServices services, const BehaviourTable& behaviours,
          std::filesystem::path assetsRoot, Settings settings = {});
  ~Runtime();
  Runtime(const Runtime&) = delete;
  Runtime& operator=(const Runtime&) = delete;

  Stage& stage() { return *stage_; }
  const Clock& clock() const { return services_.clock; }
  Scheduler& scheduler() { return services_.scheduler; }
  Tweens& tweens() { return tweens_; }
  EventQueue& events() { return services_.events; }
  ModuleLoader& loader() { return *loader_; }
  InputRouter& input() { return input_; }
  Audio& audio() { return services_.audio; }
  HttpClient& http() { return services_.http; }
  LocalStore& store() { return services_.store; }
  FontSource& fonts() { return services_.fonts; }
  /// Text to speech, or null where there is none.
  Speech* speech() { return services_.speech; }
  const Settings& settings() const { return settings_; }
  const BehaviourTable& behaviours() const { return behaviours_; }

  /// A new slot on top of the stage, loading `path` (from the installation folder).
  Slot& loadRootModule(std::string_view path);

  /// One frame step: loads that are due complete, playing clips move on by
  /// `steps` frames (a late frame catches up), newly shown clips show their
  /// first frame, tweens move.
  void stepFrame(int steps = 1);
  /// Fires the timers due by now, in order, and runs work other threads posted.
  void runDue();
  /// Frees what handlers removed; call between events, never inside one.
  void collect() { stage_->collectRemoved(); }
  /// Something animates or a load is under way, so frames are needed.
  bool busy() const;
  /// True the first time a problem is reported under `key` in this run, so that
  /// one that repeats (a sound that cannot load, played at every kick) is logged once.
  bool firstReport(std::string_view key);

  /// Frame steps taken so far.
  std::uint64_t frameCount() const { return frames_; }

  /// Sends the cancellable exiting event; true when nobody cancelled it, and the
  /// application is then to end.
  bool requestExit();
  Subscription onExiting(std::function<void(ExitingEvent&)> listener);
  bool exitRequested() const { return exitRequested_; }

 private:
  RuntimeServices services_;
  const BehaviourTable& behaviours_;
  Settings settings_;
  Tweens tweens_;
  std::unique_ptr<Stage> stage_;
  InputRouter input_;
  std::unique_ptr<ModuleLoader> loader_;
  std::vector<std::pair<std::uint64_t, std::function<void(ExitingEvent&)>>> exitListeners_;
  std::uint64_t nextListener_ = 1;
  bool exitRequested_ = false;
  std::uint64_t frames_ = 0;
  std::set<std::string, std::less<>> reported_;
};

}  // namespace platform

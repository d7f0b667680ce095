#pragma once
// A whole runtime on the virtual clock, with no window, no sound device and a
// fake network, for driving screens as a player would.

#include <filesystem>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "platform/app/MainLoop.h"
#include "platform/audio/Audio.h"
#include "platform/core/Clock.h"
#include "platform/core/EventQueue.h"
#include "platform/core/Scheduler.h"
#include "platform/module/BehaviourTable.h"
#include "platform/module/Runtime.h"
#include "tests/support/FakeHttpClient.h"

namespace platform {
class LocalStore;
class Speech;
class TtfFonts;
class HeadlessBackend;
class ScriptRunner;
class Slot;
}  // namespace platform

namespace golvix::test {

/// Every play request, also the ones that failed, around a real silent back end.
class RecordingAudio final : public platform::Audio {
 public:
  explicit RecordingAudio(platform::Scheduler& scheduler);
  ~RecordingAudio() override;
  platform::PlayResult play(const std::filesystem::path& file, double volume,
                            std::function<void()> onEnd, platform::Scope* scope) override;
  void setVolume(platform::Channel c, double v) override;
  void stop(platform::Channel c) override;
  void stopAll() override;
  bool isPlaying(platform::Channel c) const override;
  std::vector<platform::PlayingSound> playing() const override;

  struct Request {
    std::string file;  ///< file name only, e.g. "trilha.mp3"
    double volume;
    bool ok;
    platform::Micros at;
  };
  std::vector<Request> requests;
  int stopAllCalls = 0;
  /// Names of files that fail to play, as if missing.
  std::vector<std::string> failing;

 private:
  platform::Scheduler& scheduler_;
  std::unique_ptr<platform::Audio> inner_;
};

struct TestGameOptions {
  /// The installation folder; the game's own assets by default.
  std::filesystem::path assets;
  /// Player data; a fresh temporary folder by default.
  std::filesystem::path dataDir;
  /// The behaviours module files are bound to: the game's own by default; tests
  /// add their fixtures.
  platform::BehaviourTable behaviours = defaultBehaviours();
  /// Settings as the program would resolve them.
  platform::Settings settings;
  /// A real network in place of the fake one, made on the game's event queue.
  std::function<std::unique_ptr<platform::HttpClient>(platform::EventQueue&)> network;
  /// Text to speech, made on the game's event queue; none by default.
  std::function<std::unique_ptr<platform::Speech>(platform::EventQueue&)> speech;

  static platform::BehaviourTable defaultBehaviours();
};

class TestGame {
 public:
  explicit TestGame(TestGameOptions options = {});
  ~TestGame();

  platform::Runtime& rt() { return *rt_; }
  platform::Stage& stage() { return rt_->stage(); }
  platform::ManualClock& clock() { return clock_; }
  RecordingAudio& audio() { return *audio_; }
  platform::FakeHttpClient& http() { return http_; }
  /// The speech the game was given, or null.
  platform::Speech* speech() { return speech_.get(); }
  platform::LocalStore& store() { return *store_; }
  /// Where screenshots are drawn: their pixel size and fit can be set there.
  platform::HeadlessBackend& backend() { return *backend_; }
  const std::filesystem::path& dataDir() const { return dataDir_; }

  /// Loads a module from the installation folder into a slot on the stage and
  /// steps one frame, so it shows.
  platform::Slot& load(const std::string& path);

  /// Script commands, as `golvix --script` takes them; fails the test on error.
  void run(const std::string& commands);
  /// The same, but the error text is returned ("" when it worked).
  std::string tryRun(const std::string& command);
  void frames(std::uint64_t n);
  void wait(long long ms);
  void click(const std::string& name);

  /// The topmost shown element of that name, or null.
  platform::Element* shownElement(const std::string& name);
  /// Text of the topmost shown text field of that name ("" when none).
  std::string text(const std::string& name);

 private:
  std::filesystem::path dataDir_;
  bool ownsDataDir_ = false;
  platform::BehaviourTable behaviours_;
  platform::ManualClock clock_;
  platform::Scheduler scheduler_;
  platform::EventQueue events_;
  platform::FakeHttpClient http_;
  std::unique_ptr<platform::HttpClient> network_;
  std::unique_ptr<platform::Speech> speech_;
  std::unique_ptr<RecordingAudio> audio_;
  std::unique_ptr<platform::TtfFonts> fonts_;
  std::unique_ptr<platform::LocalStore> store_;
  std::unique_ptr<platform::HeadlessBackend> backend_;
  std::unique_ptr<platform::Runtime> rt_;
  platform::FrameGrid grid_;
  std::ostringstream out_;
  std::unique_ptr<platform::ScriptRunner> script_;
};

/// A fresh, empty temporary folder, removed with the object.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

/// Where pictures of screens go: $GOLVIX_SCREENSHOTS_DIR when set, else `fallback`.
std::filesystem::path screenshotDir(const TempDir& fallback);
/// Fails the test unless each named file in `dir` is a PNG of the whole stage.
void expectStagePngs(const std::filesystem::path& dir, const std::vector<std::string>& names);

}  // namespace golvix::test

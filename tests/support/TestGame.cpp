/*
 * Builds a complete game runtime without window or sound device and drives it by script commands
 * and virtual time. The constructor makes the services first, then the runtime that refers to
 * them, then the script runner on top; the destructor takes them down in reverse. Time moves only
 * when a test steps frames or waits, both on the same clock and frame grid. Elements are looked up
 * by name on the stage, and sounds are logged on their way to a silent back end.
 */
#include "tests/support/TestGame.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <random>

#include "game/Comportamentos.h"
#include "game/Fontes.h"
#include "game/Programa.h"
#include "platform/app/Script.h"
#include "platform/audio/Speech.h"
#include "platform/display/TextField.h"
#include "platform/headless/HeadlessBackend.h"
#include "platform/headless/SilentAudio.h"
#include "platform/module/Slot.h"
#include "platform/render/PixelImage.h"
#include "platform/sdl/TtfFonts.h"
#include "platform/store/LocalStore.h"

namespace golvix::test {

using namespace platform;

namespace {
std::filesystem::path makeTempDir() {
  // The counter separates folders made by one process, the random number those of processes
  // running side by side.
  static std::atomic<int> counter{0};
  std::random_device rd;
  auto dir = std::filesystem::temp_directory_path() /
             ("golvix-test-" + std::to_string(rd()) + "-" + std::to_string(counter++));
  std::filesystem::create_directories(dir);
  return dir;
}

// Walks depth first and adds an element before its descendants, so the last match is the topmost.
// The children of an element that does not match are searched too.
void collect(Element& e, const std::string& name, std::vector<Element*>& out) {
  for (std::size_t i = 0; i < e.numChildren(); ++i) {
    Element* c = e.childAt(i);
    if (c->name() == name && c->shown()) out.push_back(c);
    collect(*c, name, out);
  }
}
}  // namespace

TempDir::TempDir() : path_(makeTempDir()) {}
TempDir::~TempDir() {
  std::error_code ec;
  std::filesystem::remove_all(path_, ec);
}

RecordingAudio::RecordingAudio(Scheduler& scheduler)
    : scheduler_(scheduler), inner_(std::make_unique<SilentAudio>(scheduler)) {}
RecordingAudio::~RecordingAudio() = default;

PlayResult RecordingAudio::play(const std::filesystem::path& file, double volume,
                                std::function<void()> onEnd, Scope* scope) {
  std::string name = file.filename().string();
  PlayResult r;
  // A file listed in failing never reaches the inner back end, so its onEnd is not called.
  if (std::find(failing.begin(), failing.end(), name) != failing.end()) {
    r.error = "failing on purpose";
  } else {
    r = inner_->play(file, volume, std::move(onEnd), scope);
  }
  // Logged after the attempt, so that ok holds its outcome; the time is the scheduler's virtual
  // one.
  requests.push_back({name, volume, r.ok(), scheduler_.clock().now()});
  return r;
}
void RecordingAudio::setVolume(Channel c, double v) {
  inner_->setVolume(c, v);
}
void RecordingAudio::stop(Channel c) {
  inner_->stop(c);
}
void RecordingAudio::stopAll() {
  ++stopAllCalls;
  inner_->stopAll();
}
bool RecordingAudio::isPlaying(Channel c) const {
  return inner_->isPlaying(c);
}
std::vector<PlayingSound> RecordingAudio::playing() const {
  return inner_->playing();
}
BehaviourTable TestGameOptions::defaultBehaviours() {
  return comportamentosDoJogo();
}

TestGame::TestGame(TestGameOptions options)
    : behaviours_(std::move(options.behaviours)), scheduler_(clock_), grid_(0) {
  std::filesystem::path assets =
      options.assets.empty() ? std::filesystem::path(GOLVIX_DEFAULT_ASSETS) : options.assets;
  if (options.dataDir.empty()) {
    dataDir_ = makeTempDir();
    ownsDataDir_ = true;
  } else {
    // A folder passed in is not removed at the end, so a second game can carry on with the same
    // player data.
    dataDir_ = options.dataDir;
  }
  // A fixed local time makes whatever depends on the clock come out the same in each run.
  clock_.setLocalTime({2024, 3, 5, 14, 7, 0, 0, 2});
  audio_ = std::make_unique<RecordingAudio>(scheduler_);
  // The fonts come from the default assets even when options.assets names another folder.
  fonts_ = std::make_unique<TtfFonts>(std::filesystem::path(GOLVIX_DEFAULT_ASSETS) / "fonts",
                                      fontesDoJogo());
  store_ = LocalStore::open(dataDir_, clock_, "golvix.sqlite3");
  backend_ = std::make_unique<HeadlessBackend>(*fonts_);
  if (options.network) network_ = options.network(events_);
  if (options.speech) speech_ = options.speech(events_);
  // The fake client is used unless the options made a network. http() returns the fake in both
  // cases, so it sees no requests when a network was given.
  HttpClient& http = network_ ? *network_ : static_cast<HttpClient&>(http_);
  rt_ = std::make_unique<Runtime>(
      RuntimeServices{clock_, scheduler_, events_, *audio_, http, *store_, *fonts_, speech_.get()},
      behaviours_, assets, std::move(options.settings));
  script_ = std::make_unique<ScriptRunner>(*rt_, *backend_, clock_, grid_, out_);
}

TestGame::~TestGame() {
  // Script runner, runtime and back end go before the store, and the store before its folder. The
  // members' own destruction would come too late, as the folder is removed in this body.
  script_.reset();
  rt_.reset();
  backend_.reset();
  store_.reset();
  if (ownsDataDir_) {
    std::error_code ec;
    std::filesystem::remove_all(dataDir_, ec);
  }
}

Slot& TestGame::load(const std::string& path) {
  Slot& s = rt_->loadRootModule(path);
  s.setName("root");
  frames(1);
  return s;
}

void TestGame::run(const std::string& commands) {
  std::istringstream in(commands);
  std::string line;
  while (std::getline(in, line)) {
    std::string error;
    // One command per line; the first that fails ends the run. ASSERT_TRUE leaves only this
    // method, so the calling test goes on, already marked as failed.
    ASSERT_TRUE(script_->run(line, &error)) << line << ": " << error;
  }
}

std::string TestGame::tryRun(const std::string& command) {
  std::string error;
  return script_->run(command, &error) ? std::string() : error;
}

void TestGame::frames(std::uint64_t n) {
  stepVirtualFrames(*rt_, clock_, grid_, n);
}
void TestGame::wait(long long ms) {
  // The clock counts microseconds: wait(2000) runs the game up to 2,000,000 past now.
  advanceVirtual(*rt_, clock_, grid_, clock_.now() + ms * 1000);
}
void TestGame::click(const std::string& name) {
  run("click " + name);
}

Element* TestGame::shownElement(const std::string& name) {
  std::vector<Element*> found;
  collect(rt_->stage(), name, found);
  return found.empty() ? nullptr : found.back();
}

std::string TestGame::text(const std::string& name) {
  auto* f = dynamic_cast<TextField*>(shownElement(name));
  // Also empty when the topmost element of that name is not a text field, even if a text field
  // lies below it.
  return f ? f->text() : std::string();
}

std::filesystem::path screenshotDir(const TempDir& fallback) {
  const char* env = std::getenv("GOLVIX_SCREENSHOTS_DIR");
  // A variable that is set but empty counts as unset.
  return env && *env ? std::filesystem::path(env) : fallback.path();
}

void expectStagePngs(const std::filesystem::path& dir, const std::vector<std::string>& names) {
  for (const auto& name : names) {
    PixelImage png = loadPng(dir / name);
    // A picture that cannot be loaded ends the check, while a wrong size is reported and the
    // remaining names are still checked.
    ASSERT_TRUE(png) << name;
    EXPECT_EQ(png.width(), 800) << name;
    EXPECT_EQ(png.height(), 600) << name;
  }
}

}  // namespace golvix::test

#include "platform/app/Application.h"

#include <SDL.h>

#include <time.h>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <sstream>

#include "platform/app/MainLoop.h"
#include "platform/app/Prewarm.h"
#include "platform/app/Runtime.h"
#include "platform/app/Script.h"
#include "platform/audio/SdlAudio.h"
#include "platform/audio/SilentAudio.h"
#include "platform/core/Log.h"
#include "platform/headless/HeadlessBackend.h"
#include "platform/module/Slot.h"
#include "platform/net/CurlHttpClient.h"
#include "platform/render/Fonts.h"
#include "platform/render/SvgDocument.h"
#include "platform/sdl/SdlWindow.h"
#include "platform/store/LocalStore.h"

namespace platform {

std::string usageText() {
  return "Usage: golvix [options]\n"
         "A football game for learning the four operations of arithmetic.\n"
         "\n"
         "  --data-dir DIR     where player data is kept (default: $XDG_DATA_HOME/golvix\n"
         "                     or ~/.local/share/golvix)\n"
         "  --assets DIR       the game's screens, art and sounds (default: the installed ones)\n"
         "  --ranking-url URL  base address of the ranking service\n"
         "  --size WxH         open the window at that size (default 800x600)\n"
         "  --fullscreen       start full-screen (F11 switches at any time)\n"
         "  --headless         no window and no sound device; time runs as fast as it can\n"
         "  --frames N         end after N frames\n"
         "  --screenshot FILE  write a PNG of the screen at the end\n"
         "  --script FILE      drive the game from a script ('-' reads standard input)\n"
         "  --verbose          print diagnostic lines\n"
         "  --help             show this text\n"
         "  --version          show the version\n";
}

bool parseOptions(const std::vector<std::string>& args, AppOptions& o, std::string* error) {
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    auto value = [&](std::string& out) {
      if (i + 1 >= args.size() || args[i + 1].empty()) {
        *error = a + " needs a value";
        return false;
      }
      out = args[++i];
      return true;
    };
    std::string v;
    if (a == "--help" || a == "-h")
      o.help = true;
    else if (a == "--version")
      o.version = true;
    else if (a == "--headless")
      o.headless = true;
    else if (a == "--verbose")
      o.verbose = true;
    else if (a == "--fullscreen")
      o.fullscreen = true;
    else if (a == "--size") {
      if (!value(v)) return false;
      int w = 0, h = 0;
      char x = 0;
      std::istringstream in(v);
      if (!(in >> w >> x >> h) || x != 'x' || w < 160 || h < 120 || w > 16384 || h > 16384 ||
          !in.eof()) {
        *error = "--size takes WIDTHxHEIGHT, like 1024x768";
        return false;
      }
      o.width = w;
      o.height = h;
    } else if (a == "--data-dir") {
      if (!value(v)) return false;
      o.dataDir = v;
    } else if (a == "--assets") {
      if (!value(v)) return false;
      o.assetsDir = v;
    } else if (a == "--ranking-url") {
      if (!value(v)) return false;
      o.rankingUrl = v;
    } else if (a == "--screenshot") {
      if (!value(v)) return false;
      o.screenshot = v;
    } else if (a == "--script") {
      if (!value(o.script)) return false;
    } else if (a == "--frames") {
      if (!value(v)) return false;
      std::uint64_t n = 0;
      auto [p, ec] = std::from_chars(v.data(), v.data() + v.size(), n);
      if (ec != std::errc() || p != v.data() + v.size()) {
        *error = "--frames takes a whole number";
        return false;
      }
      o.frames = n;
    } else {
      *error = "unknown option '" + a + "'";
      return false;
    }
  }
  return true;
}

namespace {

std::filesystem::path findAssets(const AppOptions& o) {
  if (!o.assetsDir.empty()) return o.assetsDir;
  // Next to the binary when installed; the source tree when run from a build.
  std::error_code ec;
  auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (!ec) {
    for (auto p : {exe.parent_path() / "assets", exe.parent_path() / "../share/golvix"})
      if (std::filesystem::exists(p / "abertura.json", ec)) return p;
  }
  return GOLVIX_DEFAULT_ASSETS;
}

bool displayAvailable() {
  const char* drv = std::getenv("SDL_VIDEODRIVER");
  if (drv && *drv) return true;  // the user chose; SDL will tell us what it got
  const char* x = std::getenv("DISPLAY");
  const char* w = std::getenv("WAYLAND_DISPLAY");
  return (x && *x) || (w && *w);
}

}  // namespace

int runApplication(int argc, char** argv, const std::string& firstModule,
                   const std::function<void()>& registerModules) {
  AppOptions o;
  std::string error;
  if (!parseOptions(std::vector<std::string>(argv + 1, argv + argc), o, &error)) {
    std::cerr << "golvix: " << error << "\nTry 'golvix --help'.\n";
    return 2;
  }
  if (o.help) {
    std::cout << usageText();
    return 0;
  }
  if (o.version) {
    std::cout << "golvix " << GOLVIX_VERSION << "\n";
    return 0;
  }
  setLogLevel(o.verbose ? LogLevel::Debug : LogLevel::Warn);
  if (!o.headless && !displayAvailable()) {
    std::cerr << "golvix: no display found (DISPLAY is not set).\n"
                 "Run it on a desktop, or without a window: golvix --headless --frames 300 "
                 "--screenshot shot.png\n";
    return 1;
  }
  registerModules();

  std::filesystem::path assets = findAssets(o);
  std::filesystem::path dataDir = o.dataDir.empty() ? defaultDataDir() : o.dataDir;
  if (o.verbose) logInfo("assets in ", assets.string(), ", player data in ", dataDir.string());

  // Start-up stages, for --verbose: start-up time matters on old laptops.
  SystemClock stageClock;
  Micros started = stageClock.now();
  auto stage = [&](const char* what) {
    logDebug("start-up: ", what, " at ", (stageClock.now() - started) / 1000.0, " ms");
  };
  // The first screen is read and drawn on a second thread while the window opens.
  auto prewarm = std::make_unique<Prewarm>(assets, firstModule, o.headless ? 0 : o.width,
                                           o.headless ? 0 : o.height);
  SDL_SetMainReady();
  if (SDL_Init(SDL_INIT_EVENTS) != 0) logWarn("SDL: ", SDL_GetError());

  SystemClock systemClock;
  ManualClock virtualClock;
  bool virtualTime = o.headless || !o.script.empty();
  if (virtualTime) virtualClock.setLocalTime(systemClock.localTime());
  const Clock& clock = virtualTime ? static_cast<const Clock&>(virtualClock) : systemClock;

  Scheduler scheduler(clock);
  EventQueue events;
  stage("SDL events");
  TtfFonts fonts(assets / "fonts");
  stage("fonts");
  auto store = LocalStore::open(dataDir, clock);
  stage("local store");
  CurlHttpClient http(events);

  std::unique_ptr<Backend> backend;
  if (!o.headless) {
    auto window = SdlWindow::open(fonts, clock, false, &error);
    stage("window");
    if (!window) {
      std::cerr << "golvix: cannot open a window: " << error
                << "\nRun it without a window: golvix --headless\n";
      return 1;
    }
    if (o.width != 800 || o.height != 600) window->setSize(o.width, o.height);
    if (o.fullscreen) window->toggleFullscreen();
    backend = std::move(window);
  } else {
    backend = std::make_unique<HeadlessBackend>(fonts);
  }

  // Scripts and headless runs keep time on the virtual clock, so sounds do too.
  std::unique_ptr<Audio> audio;
  if (virtualTime)
    audio = std::make_unique<SilentAudio>(scheduler);
  else
    audio = std::make_unique<SdlAudio>(events, clock, &scheduler);
  stage("sound");

  Settings settings;
  if (!o.rankingUrl.empty()) settings.rankingBaseUrl = o.rankingUrl;
  if (const char* url = std::getenv("GOLVIX_RANKING_URL"); url && *url && o.rankingUrl.empty())
    settings.rankingBaseUrl = url;

  int code = 0;
  {
    Runtime rt({clock, scheduler, events, *audio, http, *store, fonts}, assets, settings);
    {
      auto* window = dynamic_cast<SdlWindow*>(backend.get());
      int w = 800, h = 600;
      if (window) window->pixelSize(&w, &h);
      prewarm->deliver(rt.loader(), window ? &window->compositor() : nullptr, w, h);
      prewarm.reset();
      stage("first screen read");
    }
    Slot& first = rt.loadRootModule(firstModule);
    first.setName("root");

    LoopOptions loop;
    loop.maxFrames = o.frames;
    bool report = std::getenv("GOLVIX_REPORT_FIRST_FRAME") != nullptr;
    auto* window = dynamic_cast<SdlWindow*>(backend.get());
    loop.onFirstFrame = [report, stage, window] {
      stage("first frame on screen");
      if (window)
        logDebug("start-up: the first frame drew ", window->lastFrame().rasterised,
                 " pictures from vectors in ", window->lastFrame().rasterMs, " ms");
      if (report) {
        // For the start-up benchmark: the moment the first frame was on screen,
        // on the clock every process shares.
        timespec ts;
        clock_gettime(CLOCK_MONOTONIC, &ts);
        std::fprintf(stderr, "golvix first frame at %lld us\n",
                     static_cast<long long>(ts.tv_sec) * 1000000 + ts.tv_nsec / 1000);
      }
    };
    if (!o.script.empty()) {
      FrameGrid grid(virtualClock.now());
      ScriptRunner runner(rt, *backend, virtualClock, grid, std::cout);
      rt.input().setClipboard([&] { return backend->clipboardText(); });
      stepVirtualFrames(rt, virtualClock, grid, 1);
      if (o.script == "-") {
        code = runner.runStream(std::cin, true, "stdin");
      } else {
        std::ifstream in(o.script);
        if (!in) {
          std::cerr << "golvix: cannot read script " << o.script << "\n";
          code = 2;
        } else {
          code = runner.runStream(in, false, o.script);
        }
      }
    } else if (virtualTime) {
      FrameGrid grid(virtualClock.now());
      runVirtualTime(rt, *backend, virtualClock, grid, loop);
    } else {
      runRealTime(rt, *backend, clock, loop);
    }
    if (!o.screenshot.empty() && !backend->screenshot(rt.stage(), o.screenshot) && code == 0)
      code = 1;
    audio->stopAll();
  }
  return code;
}

}  // namespace platform

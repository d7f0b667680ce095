// A chain of one-shot timers through the real main loop and window, against
// its ideal: each timer is set from the previous one's call-back, as the match
// clock's 83 ms ticks are. Run it with a display (bench/run starts Xvfb).
//
//   timer_chain [COUNT [PERIOD_MS]]   default: 600 timers of 83 ms = 49.8 s

#include <cstdio>
#include <cstdlib>
#include <functional>

#include "bench/BenchSupport.h"
#include "game/Fontes.h"
#include "platform/app/MainLoop.h"
#include "platform/headless/SilentAudio.h"
#include "platform/module/Runtime.h"
#include "platform/net/HttpClient.h"
#include "platform/sdl/SdlWindow.h"
#include "platform/sdl/TtfFonts.h"
#include "platform/store/LocalStore.h"

using namespace platform;

int main(int argc, char** argv) {
  int count = argc > 1 ? std::atoi(argv[1]) : 600;
  int period = argc > 2 ? std::atoi(argv[2]) : 83;
  std::filesystem::path assets = GOLVIX_DEFAULT_ASSETS;
  SystemClock clock;
  Scheduler scheduler(clock);
  EventQueue events;
  SilentAudio audio(scheduler);
  bench::NoNetwork http;
  auto dir = std::filesystem::temp_directory_path() / "golvix-bench-timers";
  auto store = LocalStore::open(dir, clock, "golvix.sqlite3");
  TtfFonts fonts(assets / "fonts", golvix::fontesDoJogo());
  std::string error;
  auto window = SdlWindow::open(fonts, clock, false, &error);
  if (!window) {
    std::fprintf(stderr, "timer_chain: needs a display: %s\n", error.c_str());
    return 2;
  }
  const BehaviourTable noScreens;
  Runtime rt({clock, scheduler, events, audio, http, *store, fonts}, noScreens, assets);
  int fired = 0;
  Micros start = 0, end = 0;
  std::function<void()> tick = [&] {
    if (++fired < count) {
      scheduler.after(ms(period), tick);
    } else {
      end = clock.now();
      rt.requestExit();
    }
  };
  start = clock.now();
  scheduler.after(ms(period), tick);
  runRealTime(rt, *window, clock, {});
  double ideal = static_cast<double>(count) * period;
  double took = (end - start) / 1000.0;
  std::printf("%d one-shot timers of %d ms: %.1f ms against %.0f ms ideal, %+.3f %%\n", count,
              period, took, ideal, 100.0 * (took - ideal) / ideal);
  std::error_code ec;
  std::filesystem::remove_all(dir, ec);
  return 0;
}

// Cost of one frame (step and draw) of the opening screen, at the stage's own
// size and stretched to 1920×1080, with the software compositor the window uses.
//
//   frame_cost [--size WxH]...   default: 800x600 and 1920x1080

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "bench/BenchSupport.h"
#include "game/Comportamentos.h"
#include "game/Fontes.h"
#include "platform/app/MainLoop.h"
#include "platform/display/Clip.h"
#include "platform/headless/SilentAudio.h"
#include "platform/module/Runtime.h"
#include "platform/module/Slot.h"
#include "platform/net/HttpClient.h"
#include "platform/render/Compositor.h"
#include "platform/render/SvgDocument.h"
#include "platform/sdl/TtfFonts.h"
#include "platform/store/LocalStore.h"

using namespace platform;
using WallClock = std::chrono::steady_clock;

using bench::behaviours;
using bench::median;
using bench::percentile;

namespace {

// Plays the opening screen on a manual clock and times it with the wall clock, so the virtual
// frames follow one another without waiting and only the work between the two readings counts.
// Clock, runtime and compositor are built anew on each call, one call for each window size.
void run(int w, int h) {
  std::filesystem::path assets = GOLVIX_DEFAULT_ASSETS;
  ManualClock clock;
  Scheduler scheduler(clock);
  EventQueue events;
  SilentAudio audio(scheduler);
  bench::NoNetwork http;
  auto dir = std::filesystem::temp_directory_path() / "golvix-bench-frame";
  auto store = LocalStore::open(dir, clock, "golvix.sqlite3");
  TtfFonts fonts(assets / "fonts", golvix::fontesDoJogo());
  SvgDocument::registerFonts(assets / "fonts");
  // The runtime is declared after the services it is given, so it is destroyed before them; keep
  // that order.
  Runtime rt({clock, scheduler, events, audio, http, *store, fonts}, behaviours(), assets);
  FrameGrid grid(0);
  Compositor compositor(fonts);
  PixelImage target(w, h, false);

  rt.loadRootModule("abertura");
  // Only the frame times are kept one by one, for the median and p95; the other figures are sums
  // over the whole pass.
  struct Pass {
    const char* name;
    int frames;
    std::vector<double> ms;
    long pixels = 0;
    int rasterised = 0;
    double rasterMs = 0;
  };
  // The first intro rasterises every picture; the second shows the steady cost.
  std::vector<Pass> passes = {{"intro, first showing", 160, {}},
                              {"idle after the intro", 120, {}},
                              {"intro, pictures cached", 160, {}},
                              {"idle again", 120, {}}};
  // The passes share one stage and compositor and each starts where the last one stopped, so their
  // order matters: the idle ones measure rest only once the intro before them has played out.
  for (std::size_t p = 0; p < passes.size(); ++p) {
    if (p == 2) {
      if (auto* intro = dynamic_cast<Clip*>(rt.stage().find("mvAbertura_1"))) intro->gotoAndPlay(1);
    }
    // Stepping and drawing are timed together. The draw is partial here, which is why its pixel
    // count can stay below the window's area.
    for (int f = 0; f < passes[p].frames; ++f) {
      auto t0 = WallClock::now();
      stepVirtualFrames(rt, clock, grid, 1);
      auto fr = compositor.draw(rt.stage(), target.view(), false);
      auto t1 = WallClock::now();
      passes[p].ms.push_back(std::chrono::duration<double, std::milli>(t1 - t0).count());
      passes[p].pixels += fr.pixels;
      passes[p].rasterised += fr.rasterised;
      passes[p].rasterMs += fr.rasterMs;
    }
  }
  // Nothing steps the stage between these draws, so they time the compositor alone, repainting the
  // same picture whole 30 times.
  std::vector<double> full;
  for (int i = 0; i < 30; ++i) {
    auto t0 = WallClock::now();
    compositor.draw(rt.stage(), target.view(), true);
    full.push_back(std::chrono::duration<double, std::milli>(WallClock::now() - t0).count());
  }
  std::printf("frame cost at %dx%d (step + draw, ms)\n", w, h);
  // The share redrawn is an average over the pass: at 800×600 and 160 frames, 7,680,000 pixels out
  // of 76,800,000 print as 10.0%. The p95 of 160 samples is the one at index 152 in sorted order,
  // with seven after it.
  for (const auto& p : passes)
    std::printf(
        "  %-24s median %6.3f  p95 %6.3f  max %7.3f  redrawn %5.1f%% of the window a frame; "
        "%d pictures drawn from vectors in %.0f ms\n",
        p.name, median(p.ms), percentile(p.ms, 0.95), *std::max_element(p.ms.begin(), p.ms.end()),
        100.0 * p.pixels / (static_cast<double>(w) * h * p.frames), p.rasterised, p.rasterMs);
  std::printf("  %-24s median %6.3f\n", "full redraw", median(full));
  for (auto [name, u] : {std::pair{"at rest", compositor.stillUse()},
                         std::pair{"in motion", compositor.movingUse()}})
    std::printf("  pictures %s: %zu kept, %.1f MB (%.1f on screen, peak %.1f) of %.1f MB\n", name,
                u.entries, u.bytes / 1048576.0, u.inUse / 1048576.0, u.peak / 1048576.0,
                u.budget / 1048576.0);
  std::error_code ec;
  std::filesystem::remove_all(dir, ec);
}

}  // namespace

// Arguments are read in pairs, and a pair that is not --size with a readable WxH is passed over
// silently. One valid size is enough to replace both defaults.
int main(int argc, char** argv) {
  std::vector<std::pair<int, int>> sizes;
  for (int i = 1; i + 1 < argc; i += 2) {
    int w = 0, h = 0;
    if (std::string(argv[i]) == "--size" && std::sscanf(argv[i + 1], "%dx%d", &w, &h) == 2)
      sizes.emplace_back(w, h);
  }
  if (sizes.empty()) sizes = {{800, 600}, {1920, 1080}};
  for (auto [w, h] : sizes) run(w, h);
  return 0;
}

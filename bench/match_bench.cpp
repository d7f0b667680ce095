// The match: the cost of a frame (step and draw) while kicks play, at 800×600
// and stretched to 1920×1080, and the phase clock's drift over a whole phase in
// a real window against its ideal 601 × 83 = 49,883 ms.
//
//   match_bench [--no-clock]   the clock part needs a display (bench/run has one)

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <optional>
#include <vector>

#include "bench/BenchSupport.h"
#include "game/Comportamentos.h"
#include "game/Fontes.h"
#include "match/Fase.h"
#include "platform/app/MainLoop.h"
#include "platform/display/TextField.h"
#include "platform/headless/SilentAudio.h"
#include "platform/module/Runtime.h"
#include "platform/module/Slot.h"
#include "platform/render/Compositor.h"
#include "platform/render/KeptPictures.h"
#include "platform/render/SvgDocument.h"
#include "platform/sdl/SdlWindow.h"
#include "platform/sdl/TtfFonts.h"
#include "platform/store/LocalStore.h"
#include "shell/Shell.h"

using namespace platform;
using WallClock = std::chrono::steady_clock;

using bench::behaviours;
using bench::median;
using bench::p95;

namespace {

/// Silent sound that notes when the final whistle is asked for: the moment of
/// the phase clock's last tick.
class WhistleWatch final : public Audio {
 public:
  WhistleWatch(Scheduler& scheduler, const Clock& clock) : inner_(scheduler), clock_(clock) {}
  PlayResult play(const std::filesystem::path& file, double volume, std::function<void()> onEnd,
                  Scope* scope) override {
    if (file.filename() == "apitoFinal.mp3" && !whistledAt) {
      whistledAt = clock_.now();
      if (onWhistle) onWhistle();
    }
    return inner_.play(file, volume, std::move(onEnd), scope);
  }
  void setVolume(Channel c, double v) override { inner_.setVolume(c, v); }
  void stop(Channel c) override { inner_.stop(c); }
  void stopAll() override { inner_.stopAll(); }
  bool isPlaying(Channel c) const override { return inner_.isPlaying(c); }
  std::vector<PlayingSound> playing() const override { return inner_.playing(); }

  std::optional<Micros> whistledAt;
  std::function<void()> onWhistle;

 private:
  SilentAudio inner_;
  const Clock& clock_;
};

struct World {
  std::filesystem::path assets = GOLVIX_DEFAULT_ASSETS;
  std::filesystem::path dir;
  const Clock& clock;
  Scheduler scheduler;
  EventQueue events;
  WhistleWatch audio;
  bench::NoNetwork http;
  std::unique_ptr<LocalStore> store;
  TtfFonts fonts;
  std::unique_ptr<Runtime> rt;
  golvix::Shell* shell = nullptr;

  explicit World(const Clock& c)
      : dir(std::filesystem::temp_directory_path() / "golvix-bench-match"),
        clock(c),
        scheduler(c),
        audio(scheduler, c),
        fonts(assets / "fonts", golvix::fontesDoJogo()) {
    std::filesystem::remove_all(dir);
    store = LocalStore::open(dir, clock, "golvix.sqlite3");
    SvgDocument::registerFonts(assets / "fonts");
    rt = std::make_unique<Runtime>(
        RuntimeServices{clock, scheduler, events, audio, http, *store, fonts}, behaviours(),
        assets);
  }
  ~World() {
    rt.reset();
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }
  /// Loads the shell, stepping `frame` until it is up.
  void openShell(const std::function<void()>& frame) {
    Slot& root = rt->loadRootModule("main");
    frame();
    shell = dynamic_cast<golvix::Shell*>(root.module());
    frame();
  }
  /// A registered player at the instructions of part 3 phase 1.
  void toInstructions() {
    shell->nomeDigitado = "Bench";
    shell->emailDigitado = "bench@escola.br";
    shell->numeroDigitado = "00001";
    shell->gravaUsuario_novo();
    shell->removerEscolhaFases();
    shell->valor_parte = 3;
    shell->valor_fase = 1;
    shell->telaInstrucoes();
  }
  golvix::Fase* fase() {
    Slot* s = shell->carregadorFases.get();
    return s ? dynamic_cast<golvix::Fase*>(s->module()) : nullptr;
  }
  /// Clicks the card that shows the answer, right or wrong.
  void answer(bool right) {
    golvix::Fase* f = fase();
    const auto& alts = f->alternativa_[f->pergunta];
    for (int i = 1; i <= 4; ++i) {
      if ((alts[f->b2[i]] == alts[1]) == right) {
        f->find("alternativa" + std::to_string(i))->click();
        return;
      }
    }
  }
};

/// Where the pictures drawn are kept, as the game keeps them: the first run of
/// a size finds nothing there, the next ones what it kept.
std::filesystem::path keptDir() {
  return std::filesystem::temp_directory_path() / "golvix-bench-pictures";
}

/// The game on the virtual clock, drawn at every frame at w × h.
struct Drawn {
  Drawn(int w, int h)
      : world(clock),
        kept(keptDir(), "match_bench", 256u << 20),
        compositor(world.fonts),
        target(w, h, false) {
    compositor.setKept(&kept);
  }
  ~Drawn() { kept.flush(); }
  Compositor::Frame frame() {
    stepVirtualFrames(*world.rt, clock, grid, 1);
    return compositor.draw(world.rt->stage(), target.view(), false);
  }
  ManualClock clock;
  World world;
  FrameGrid grid{0};
  KeptPictures kept;
  Compositor compositor;
  PixelImage target;
};

void frameCost(int w, int h, const char* run) {
  Drawn d(w, h);
  auto& [clock, world, grid, kept, compositor, target] = d;
  auto frame = [&d] { d.frame(); };
  world.openShell(frame);
  world.toInstructions();
  world.rt->stage().find("btnOK")->click();
  for (int i = 0; i < 3; ++i) frame();
  // The first kick draws its pictures from the vectors; later ones find them
  // kept, or draw only what that kick shows anew. Both are reported, and the
  // slowest frame of all after the first kick, questions between included.
  std::vector<double> kick, firstKick, question;
  double slowestAfter = 0;
  long kickPixels = 0;
  int kickFrames = 0;
  for (int answer = 0; answer < 12 && world.fase(); ++answer) {
    world.answer(answer % 3 != 2);
    for (int i = 0; i < 200 && world.fase() && world.fase()->carregadorAnimacoes; ++i) {
      auto t0 = WallClock::now();
      stepVirtualFrames(*world.rt, clock, grid, 1);
      auto f = compositor.draw(world.rt->stage(), target.view(), false);
      double took = std::chrono::duration<double, std::milli>(WallClock::now() - t0).count();
      if (getenv("GOLVIX_BENCH_TRACE"))
        std::fprintf(stderr,
                     "kick %d frame %d: %.2f ms, %d drawn from vectors in %.2f ms, %.2f ms "
                     "reading kept ones, %ld px\n",
                     answer, i, took, f.rasterised, f.rasterMs, f.readMs, f.pixels);
      if (answer == 0) {
        firstKick.push_back(took);
        continue;
      }
      slowestAfter = std::max(slowestAfter, took);
      kick.push_back(took);
      kickPixels += f.pixels;
      ++kickFrames;
    }
    for (int i = 0; i < 30; ++i) {  // a second of the next question: its clocks run
      auto t0 = WallClock::now();
      frame();
      double took = std::chrono::duration<double, std::milli>(WallClock::now() - t0).count();
      question.push_back(took);
      if (answer > 0) slowestAfter = std::max(slowestAfter, took);
    }
  }
  std::printf("| %dx%d, %s | %.2f / %.2f ms | %.1f ms | %.1f ms | %.1f %% | %.2f / %.2f ms |\n", w,
              h, run, median(kick), p95(kick),
              *std::max_element(firstKick.begin(), firstKick.end()), slowestAfter,
              100.0 * kickPixels / (static_cast<double>(w) * h * std::max(1, kickFrames)),
              median(question), p95(question));
}

/// A whole part played in virtual time, drawn at every frame: how much the
/// picture budgets hold at their fullest, and when.
void partPictures(int w, int h) {
  Drawn d(w, h);
  World& world = d.world;
  Compositor& compositor = d.compositor;
  struct Peak {
    std::size_t bytes = 0;
    std::string when;
  } rest, text, motion, total;
  std::string step = "menu";
  auto frame = [&] {
    d.frame();
    auto r = compositor.stillUse(), t = compositor.textUse(), m = compositor.movingUse();
    for (auto [peak, bytes] :
         {std::pair{&rest, r.bytes}, std::pair{&text, t.bytes}, std::pair{&motion, m.bytes},
          std::pair{&total, r.bytes + t.bytes + m.bytes}})
      if (bytes > peak->bytes) *peak = {bytes, step};
  };
  auto frames = [&](int n) {
    for (int i = 0; i < n && !world.rt->exitRequested(); ++i) frame();
  };
  world.openShell(frame);
  world.toInstructions();
  world.shell->valor_parte = 1;
  world.shell->removerEscolhaFases();
  world.shell->telaInstrucoes();
  frames(30);
  for (int phase = 1; phase <= 4; ++phase) {
    step = "instructions of phase " + std::to_string(phase);
    if (Element* ok = world.rt->stage().find("btnOK")) ok->click();
    frames(40);
    for (int k = 0; k < 3 && world.fase(); ++k) {
      step = "kick " + std::to_string(k + 1) + " of phase " + std::to_string(phase);
      world.answer(k != 1);
      frames(150);
    }
    step = "end of phase " + std::to_string(phase);
    if (world.fase())
      if (Element* b = world.fase()->find("botaoAcerto")) b->click();
    frames(150);
  }
  auto mb = [](std::size_t b) { return b / 1048576.0; };
  std::printf("| %dx%d | %.1f MB (%s) | %.1f MB | %.1f MB (%s) | %.1f MB (%s) |\n", w, h,
              mb(rest.bytes), rest.when.c_str(), mb(text.bytes), mb(motion.bytes),
              motion.when.c_str(), mb(total.bytes), total.when.c_str());
}

void clockDrift() {
  SystemClock clock;
  World world(clock);
  std::string error;
  auto window = SdlWindow::open(world.fonts, clock, false, &error);
  if (!window) {
    std::printf("phase clock: needs a display (%s)\n", error.c_str());
    return;
  }
  world.rt->loadRootModule("main");
  std::optional<Micros> started;
  world.audio.onWhistle = [&] { world.rt->requestExit(); };
  // Watch closely only until the phase screen is up; from then on nothing but
  // the game itself wakes the loop, as in a real match. Nobody answers, so the
  // clock runs its whole minute.
  bool clicked = false;
  std::function<void()> poll = [&] {
    if (!world.shell)
      if (auto* root = dynamic_cast<Slot*>(world.rt->stage().childAt(0)))
        world.shell = dynamic_cast<golvix::Shell*>(root->module());
    if (!clicked && world.shell && world.shell->carregadorFases &&
        world.shell->carregadorFases->state() == Slot::State::Loaded) {
      world.toInstructions();
      world.rt->stage().find("btnOK")->click();
      clicked = true;
    } else if (clicked && world.fase()) {
      started = clock.now();
      return;
    }
    world.scheduler.after(ms(1), poll);
  };
  world.scheduler.after(ms(1), poll);
  runRealTime(*world.rt, *window, clock, {});
  if (!started || !world.audio.whistledAt) {
    std::printf("phase clock: the phase did not run to its whistle\n");
    return;
  }
  double took = static_cast<double>(*world.audio.whistledAt - *started) / 1000.0;
  std::printf(
      "phase clock over a whole phase in a real window: %.0f ms against 49,883 ms, %+.3f %%\n",
      took, 100.0 * (took - 49883) / 49883);
}

}  // namespace

int main(int argc, char** argv) {
  std::printf(
      "| window | kick frames after the first kick, median / p95 | slowest frame of the first "
      "kick | slowest frame after it | redrawn per kick frame | frame while a question runs, "
      "median / p95 |\n");
  std::printf("|---|---|---|---|---|---|\n");
  std::error_code ec;
  std::filesystem::remove_all(keptDir(), ec);
  for (auto [w, h] : {std::pair{800, 600}, std::pair{1920, 1080}}) {
    frameCost(w, h, "nothing kept yet");
    frameCost(w, h, "pictures kept");
  }
  std::printf(
      "\n| window | most kept at rest (when) | of text | in motion (when) | all (when) |\n"
      "|---|---|---|---|---|\n");
  partPictures(800, 600);
  partPictures(1920, 1080);
  std::filesystem::remove_all(keptDir(), ec);
  if (!(argc > 1 && std::strcmp(argv[1], "--no-clock") == 0)) clockDrift();
  return 0;
}

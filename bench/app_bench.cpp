// The real game as a player runs it, in a real window (run it under Xvfb with
// bench/run), side by side with TuxMath in the same X server, the programs
// taking turns and every figure the median of the rounds:
//
//  - first pixels: from the start of the process to the first frame with a
//    picture on it, watched on the screen itself, for the game (with a sound
//    device and without one), a bare SDL window (bench/bare_window) and TuxMath;
//    the game's first start, with nothing kept of its first screen, apart;
//  - CPU while a question runs, against TuxMath during a wave, at 800×600
//    against its window and at 1920×1080 against it full-screen;
//  - peak memory (VmHWM) over a whole part, from the menu to the end-of-part
//    message, four phases of a few kicks each: the machine's first play, and a
//    later one that finds the pictures the first kept; TuxMath's after its wave;
//  - how long the game takes to end after the exit button is clicked;
//  - CPU at the opening screen while its music plays and once it has ended.
//
// The game is played with xdotool as a child would (clicks at the stage's
// points, typing), TuxMath through its menus: Play Alone, Play Arcade Game,
// Space Cadet. `--before OTHER` runs a second build of the game alongside.
//
//   app_bench GOLVIX [--before GOLVIX] [--tuxmath TUXMATH] [--bare BARE] [--rounds N] [--quick]
//             [--only pixels|question|memory|exit|idle]

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "bench/BenchSupport.h"
#include "platform/audio/SoundLength.h"

using bench::median;

namespace {

namespace fs = std::filesystem;

long long nowUs() {
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<long long>(ts.tv_sec) * 1000000 + ts.tv_nsec / 1000;
}

void sleepMs(double ms) {
  usleep(static_cast<useconds_t>(ms * 1000));
}

// --- Processes ------------------------------------------------------------------

struct Child {
  pid_t pid = -1;
};

using Env = std::map<std::string, std::string>;

/// Starts a program with its output thrown away, or its standard error kept in `errFile`.
Child spawn(const std::vector<std::string>& argv, const Env& env, const std::string& errFile = {}) {
  pid_t pid = fork();
  if (pid == 0) {
    int devnull = open("/dev/null", O_WRONLY);
    if (devnull >= 0) dup2(devnull, 1);
    int err = errFile.empty() ? devnull : open(errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (err >= 0) dup2(err, 2);
    for (const auto& [k, v] : env) {
      if (v.empty())
        unsetenv(k.c_str());
      else
        setenv(k.c_str(), v.c_str(), 1);
    }
    std::vector<char*> args;
    for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    execv(args[0], args.data());
    _exit(127);
  }
  return {pid};
}

bool alive(pid_t pid) {
  return pid > 0 && waitpid(pid, nullptr, WNOHANG) == 0;
}

void stop(Child& c) {
  if (c.pid > 0) {
    kill(c.pid, SIGTERM);
    for (int i = 0; i < 200 && alive(c.pid); ++i) sleepMs(10);
    if (alive(c.pid)) {
      kill(c.pid, SIGKILL);
      waitpid(c.pid, nullptr, 0);
    }
  }
  c = {};
}

/// CPU time of every thread of a process now running, in seconds.
double cpuSeconds(pid_t pid) {
  double total = 0;
  std::error_code ec;
  for (const auto& t : fs::directory_iterator("/proc/" + std::to_string(pid) + "/task", ec)) {
    std::ifstream in(t.path() / "schedstat");
    unsigned long long ns = 0;
    if (in >> ns) total += static_cast<double>(ns) / 1e9;
  }
  return total;
}

/// Percent of one core used over `seconds` from now.
double cpuPercent(pid_t pid, double seconds) {
  double c0 = cpuSeconds(pid);
  long long t0 = nowUs();
  sleepMs(seconds * 1000);
  double c1 = cpuSeconds(pid);
  return 100.0 * (c1 - c0) / ((nowUs() - t0) / 1e6);
}

double peakMb(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(in, line))
    if (line.rfind("VmHWM:", 0) == 0) return std::atol(line.c_str() + 6) / 1024.0;
  return -1;
}

std::string run(const std::string& cmd) {
  std::string out;
  FILE* p = popen(cmd.c_str(), "r");
  if (!p) return out;
  char buf[256];
  while (fgets(buf, sizeof buf, p)) out += buf;
  pclose(p);
  return out;
}

// --- The screen -----------------------------------------------------------------

/// Watches the screen through its own connection to the X server.
class ScreenWatch {
 public:
  ScreenWatch() : dpy_(XOpenDisplay(nullptr)) {
    if (!dpy_) return;
    root_ = DefaultRootWindow(dpy_);
    width_ = DisplayWidth(dpy_, DefaultScreen(dpy_));
  }
  ~ScreenWatch() {
    if (dpy_) XCloseDisplay(dpy_);
  }
  explicit operator bool() const { return dpy_ != nullptr; }

  /// Paints the screen's background one colour no program here shows.
  void blank() {
    XSetWindowBackground(dpy_, root_, kMarker);
    XClearWindow(dpy_, root_);
    XSync(dpy_, False);
  }

  /// Something other than the background, and other than black (a window
  /// mapped before anything is drawn in it), on any of a few rows that cross
  /// every window measured here.
  bool showsPicture() {
    for (int y : {260, 300, 360, 420, 470}) {
      XImage* img =
          XGetImage(dpy_, root_, 0, y, static_cast<unsigned>(width_), 1, AllPlanes, ZPixmap);
      if (!img) continue;
      bool found = false;
      for (int x = 0; x < width_ && !found; x += 2) {
        unsigned long p = XGetPixel(img, x, 0) & 0xFFFFFF;
        found = p != kMarker && p != 0;
      }
      XDestroyImage(img);
      if (found) return true;
    }
    return false;
  }

 private:
  static constexpr unsigned long kMarker = 0x123457;
  Display* dpy_ = nullptr;
  Window root_ = 0;
  int width_ = 0;
};

/// From the start of the process to its first picture on the screen.
double firstPixelsMs(ScreenWatch& screen, const std::vector<std::string>& argv, const Env& env) {
  screen.blank();
  long long t0 = nowUs();
  Child c = spawn(argv, env);
  double ms = -1;
  while (nowUs() - t0 < 15000000) {
    if (screen.showsPicture()) {
      ms = (nowUs() - t0) / 1000.0;
      break;
    }
  }
  stop(c);
  sleepMs(300);  // the server repaints the background
  return ms;
}

// --- Windows, clicks and keys through xdotool -------------------------------------

struct AppWindow {
  std::string id;
  int w = 0, h = 0;
};

std::optional<AppWindow> findWindow(pid_t pid, double timeoutS) {
  long long t0 = nowUs();
  while (nowUs() - t0 < timeoutS * 1e6 && alive(pid)) {
    std::string id =
        run("xdotool search --onlyvisible --pid " + std::to_string(pid) + " 2>/dev/null | head -1");
    if (!id.empty()) {
      id.erase(id.find_last_not_of("\n ") + 1);
      std::string geo = run("xdotool getwindowgeometry " + id);
      AppWindow w{id};
      auto at = geo.find("Geometry: ");
      if (at != std::string::npos) std::sscanf(geo.c_str() + at + 10, "%dx%d", &w.w, &w.h);
      return w;
    }
    sleepMs(20);
  }
  return std::nullopt;
}

/// A click at a point of the 800×600 stage, which fills the window.
void click(const AppWindow& w, double x, double y) {
  int px = static_cast<int>(std::lround(x * w.w / 800)),
      py = static_cast<int>(std::lround(y * w.h / 600));
  run("xdotool mousemove --window " + w.id + " " + std::to_string(px) + " " + std::to_string(py) +
      " click 1");
}

void type(const std::string& text) {
  run("xdotool type --delay 15 '" + text + "'");
}

void key(const AppWindow& w, const std::string& k) {
  run("xdotool key --window " + w.id + " " + k);
}

// --- The game -------------------------------------------------------------------

struct Game {
  std::string binary;
  std::string label;
};

/// Where a player clicks, in stage units (the elements' centres).
namespace at {
constexpr double btStart[] = {400, 505};
constexpr double nome[] = {63, 469}, numero[] = {63, 551}, email[] = {349, 469};
constexpr double avancar[] = {672, 548};
constexpr double adicao[] = {225, 228};
constexpr double comecar[] = {215, 336};
constexpr double ok[] = {580, 546};
constexpr double cartas[][2] = {{141, 261}, {314, 261}, {486, 261}, {659, 261}};
constexpr double sair[] = {754, 44};
}  // namespace at

struct Session {
  Child child;
  AppWindow window;
  std::string dataDir;
  bool ok = false;
};

/// A new player's start of the game. With `cache`, the start finds what an
/// earlier one kept there (its pictures, its first frame), as every start
/// after a machine's first does; otherwise nothing.
Session openGame(const Game& g, int w, int h, bool verbose = false, const std::string& cache = {}) {
  Session s;
  char tmpl[] = "/tmp/golvix-bench-XXXXXX";
  s.dataDir = mkdtemp(tmpl);
  std::vector<std::string> argv = {g.binary, "--data-dir", s.dataDir};
  if (w != 800 || h != 600)
    argv.insert(argv.end(), {"--size", std::to_string(w) + "x" + std::to_string(h)});
  if (verbose) argv.push_back("--verbose");
  // What the game keeps of its first screen goes with the session's data.
  s.child = spawn(argv,
                  {{"SDL_AUDIODRIVER", "dummy"},
                   {"XDG_CACHE_HOME", cache.empty() ? s.dataDir + "/cache" : cache}},
                  verbose ? s.dataDir + "/stderr.txt" : "");
  auto win = findWindow(s.child.pid, 10);
  if (!win) return s;
  s.window = *win;
  s.ok = true;
  sleepMs(6500);  // the intro
  return s;
}

void closeGame(Session& s) {
  stop(s.child);
  std::error_code ec;
  fs::remove_all(s.dataDir, ec);
}

/// From the opening screen to the main menu of a new player.
void toMenu(Session& s) {
  auto c = [&](const double* p, double waitMs) {
    click(s.window, p[0], p[1]);
    sleepMs(waitMs);
  };
  c(at::btStart, 1000);
  c(at::nome, 200);
  type("Lia Duarte");
  c(at::numero, 200);
  type("12");
  c(at::email, 200);
  type("lia@escola.br");
  c(at::avancar, 1200);
}

/// From the menu to the first question of the addition's first phase.
void toQuestion(Session& s) {
  click(s.window, at::adicao[0], at::adicao[1]);
  sleepMs(1000);
  click(s.window, at::comecar[0], at::comecar[1]);
  sleepMs(1200);
  click(s.window, at::ok[0], at::ok[1]);
  sleepMs(2500);
}

/// The four phases of the addition to the end-of-part message: `kicks` answers
/// in each, then its clock runs out (50 s of questions), its whistle and
/// result, and the next phase's instructions.
void wholePart(Session& s, int kicks) {
  toQuestion(s);
  long long started = nowUs() - 2500000;  // toQuestion waited that long after "Vamos lá!"
  for (int phase = 0; phase < 4; ++phase) {
    if (phase > 0) {
      click(s.window, at::ok[0], at::ok[1]);
      started = nowUs();
      sleepMs(2500);
    }
    for (int k = 0; k < kicks; ++k) {
      const double* card = at::cartas[(phase + k) % 4];
      click(s.window, card[0], card[1]);
      sleepMs(4200);
    }
    // The clock stands while a kick plays.
    double left = 55000 + 4200.0 * kicks - (nowUs() - started) / 1000.0;
    if (left > 0) sleepMs(left);
  }
}

/// How many pictures a play drew from the vectors, by its own account (--verbose).
int drawnFromVectors(const Session& s) {
  std::ifstream in(s.dataDir + "/stderr.txt");
  std::string line;
  int n = 0;
  while (std::getline(in, line)) n += line.find("drawn from the vectors: ") != std::string::npos;
  return n;
}

/// The game's own account of its picture budgets, printed as it ends (--verbose).
std::string budgetLines(const Session& s) {
  std::ifstream in(s.dataDir + "/stderr.txt");
  std::string out, line;
  while (std::getline(in, line))
    // Not the start-up's "the first frame drew N pictures from vectors".
    if (auto at = line.find("debug: pictures "); at != std::string::npos)
      out += line.substr(at + 7) + "\n";
  return out;
}

// --- TuxMath --------------------------------------------------------------------

struct Tux {
  Child child;
  std::string home;
  bool ok = false;
};

/// TuxMath with a home of its own, in a wave of Space Cadet.
Tux openTuxWave(const std::string& tuxmath, bool fullscreen) {
  Tux t;
  char tmpl[] = "/tmp/tuxmath-bench-XXXXXX";
  t.home = mkdtemp(tmpl);
  t.child = spawn({tuxmath, fullscreen ? "--fullscreen" : "--windowed"},
                  {{"SDL_AUDIODRIVER", "dummy"}, {"HOME", t.home}});
  auto win = findWindow(t.child.pid, 15);
  if (!win) return t;
  sleepMs(6000);  // its title
  run("xdotool windowfocus --sync " + win->id + " 2>/dev/null");
  // Play Alone, then Play Arcade Game (the third entry), then Space Cadet.
  for (const char* k : {"Return", "Down", "Down", "Return", "Return"}) {
    key(*win, k);
    sleepMs(1200);
  }
  sleepMs(3000);
  t.ok = alive(t.child.pid);
  return t;
}

void closeTux(Tux& t) {
  stop(t.child);
  std::error_code ec;
  fs::remove_all(t.home, ec);
}

// --- The report -----------------------------------------------------------------

struct Row {
  Row(std::string m, std::string u) : measure(std::move(m)), unit(std::move(u)) {}
  std::string measure, unit;
  std::vector<double> golvix, before, tux;
};

std::string cell(const std::vector<double>& v, const std::string& unit) {
  if (v.empty()) return "";
  char buf[64];
  double m = median(v);
  if (m < 0) return "failed";
  std::snprintf(buf, sizeof buf, unit == "%" ? "%.2f %%" : "%.1f %s", m, unit.c_str());
  return buf;
}

}  // namespace

int main(int argc, char** argv) {
  Game golvix, before;
  std::string tuxmath, bare;
  int rounds = 5;
  bool quick = false;
  std::string only;  // pixels, question, memory, exit or idle: that part alone
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    auto next = [&] { return i + 1 < argc ? std::string(argv[++i]) : std::string(); };
    if (a == "--before")
      before.binary = next();
    else if (a == "--tuxmath")
      tuxmath = next();
    else if (a == "--bare")
      bare = next();
    else if (a == "--rounds")
      rounds = std::max(1, std::atoi(next().c_str()));
    else if (a == "--quick")
      quick = true;
    else if (a == "--only")
      only = next();
    else
      golvix.binary = a;
  }
  ScreenWatch screen;
  if (golvix.binary.empty() || !screen) {
    std::fprintf(stderr,
                 "usage: app_bench GOLVIX [--before GOLVIX] [--tuxmath TUXMATH] [--bare BARE] "
                 "[--rounds N] [--quick]  (needs a display)\n");
    return 2;
  }
  if (quick) rounds = 1;
  golvix.label = "Golvix";
  before.label = "before";
  std::vector<const Game*> games = {&golvix};
  if (!before.binary.empty()) games.push_back(&before);
  const double window = quick ? 5 : 10;

  Row pixelsFresh{"first pixels, the first start (nothing kept from an earlier one)", "ms"};
  Row pixels{"first pixels, sound device (dummy driver)", "ms"};
  Row pixelsNoSound{"first pixels, no sound device", "ms"};
  Row bareRow{"first pixels of a bare SDL window", "ms"};
  Row q800{"CPU while a question runs, 800×600 (TuxMath: its 640×480 window, a wave)", "%"};
  Row q1080{"CPU while a question runs, 1920×1080 (TuxMath: full-screen, a wave)", "%"};
  Row qFloor{"CPU of a bare SDL window moving a small square 30 times a second, 800×600", "%"};
  Row mem800{
      "peak memory over a whole part, 800×600, the machine's first play (TuxMath: after its wave)",
      "MB"};
  Row mem1080{
      "peak memory over a whole part, 1920×1080, the machine's first play (TuxMath: after its "
      "wave)",
      "MB"};
  Row memLater800{"the same, a later play (what the first kept found), 800×600", "MB"};
  Row memLater1080{"the same, a later play, 1920×1080", "MB"};
  Row exitRow{"exit: click to the end of the process", "ms"};
  Row idleMusic{"CPU at the opening screen, music playing", "%"};
  Row idleQuiet{"CPU at the opening screen, music ended", "%"};
  std::string budgets, drawnLater;

  auto add = [](Row& r, const Game* g, double v) {
    (g->label == "Golvix" ? r.golvix : r.before).push_back(v);
  };
  std::string noSound = "golvix-bench-no-device";
  for (int round = 0; round < rounds; ++round) {
    std::fprintf(stderr, "round %d of %d\n", round + 1, rounds);
    auto wanted = [&only](const char* part) { return only.empty() || only == part; };
    // First pixels: every program in turn.
    for (const Game* g : games) {
      if (!wanted("pixels")) break;
      // Each build keeps its first screen in a folder of its own. The first
      // start of a round finds nothing there; the next ones read what it kept,
      // as every start of the game after its first does.
      std::string cache = "/tmp/golvix-bench-cache-" + g->label;
      std::error_code ec;
      fs::remove_all(cache, ec);
      add(pixelsFresh, g,
          firstPixelsMs(screen, {g->binary, "--data-dir", "/tmp/golvix-bench-pixels"},
                        {{"SDL_AUDIODRIVER", "dummy"}, {"XDG_CACHE_HOME", cache}}));
      add(pixels, g,
          firstPixelsMs(screen, {g->binary, "--data-dir", "/tmp/golvix-bench-pixels"},
                        {{"SDL_AUDIODRIVER", "dummy"}, {"XDG_CACHE_HOME", cache}}));
      add(pixelsNoSound, g,
          firstPixelsMs(
              screen, {g->binary, "--data-dir", "/tmp/golvix-bench-pixels"},
              {{"SDL_AUDIODRIVER", "alsa"}, {"AUDIODEV", noSound}, {"XDG_CACHE_HOME", cache}}));
    }
    if (!bare.empty() && wanted("pixels"))
      bareRow.golvix.push_back(firstPixelsMs(screen, {bare}, {}));
    if (!tuxmath.empty() && wanted("pixels")) {
      char tmpl[] = "/tmp/tuxmath-bench-XXXXXX";
      std::string home = mkdtemp(tmpl);
      pixels.tux.push_back(firstPixelsMs(screen, {tuxmath, "--windowed"},
                                         {{"SDL_AUDIODRIVER", "dummy"}, {"HOME", home}}));
      std::error_code ec;
      fs::remove_all(home, ec);
    }

    // A question, at both sizes.
    for (auto [w, h] : {std::pair{800, 600}, std::pair{1920, 1080}}) {
      if (!wanted("question")) break;
      for (const Game* g : games) {
        Session s = openGame(*g, w, h);
        if (!s.ok) {
          closeGame(s);
          continue;
        }
        toMenu(s);
        toQuestion(s);
        add(w == 800 ? q800 : q1080, g, cpuPercent(s.child.pid, window));
        closeGame(s);
      }
      if (!bare.empty() && w == 800) {
        // What 30 small presents a second cost any program here: the floor
        // under a question's figure.
        Child c = spawn({bare, "--frames"}, {});
        if (findWindow(c.pid, 10)) {
          sleepMs(2000);
          qFloor.golvix.push_back(cpuPercent(c.pid, window));
        }
        stop(c);
      }
      if (!tuxmath.empty()) {
        Tux t = openTuxWave(tuxmath, w != 800);
        if (t.ok) {
          (w == 800 ? q800 : q1080).tux.push_back(cpuPercent(t.child.pid, window));
          (w == 800 ? mem800 : mem1080).tux.push_back(peakMb(t.child.pid));
        }
        closeTux(t);
      }
    }

    // Memory over a whole part (four minutes; once, its peak varies little),
    // and the exit from the menu.
    for (auto [w, h] : {std::pair{800, 600}, std::pair{1920, 1080}}) {
      if (!wanted("memory") || round > 0) break;
      for (const Game* g : games) {
        Session s = openGame(*g, w, h, g->label == "Golvix");
        if (!s.ok) {
          closeGame(s);
          continue;
        }
        toMenu(s);
        wholePart(s, quick ? 1 : 3);
        add(w == 800 ? mem800 : mem1080, g, peakMb(s.child.pid));
        stop(s.child);  // it tells its budgets as it ends
        if (g->label == "Golvix" && round == 0)
          budgets += std::to_string(w) + "×" + std::to_string(h) + ":\n" + budgetLines(s);
        // Another player on the same machine: the pictures the first play kept.
        Session later = openGame(*g, w, h, true, s.dataDir + "/cache");
        if (later.ok) {
          toMenu(later);
          wholePart(later, quick ? 1 : 3);
          add(w == 800 ? memLater800 : memLater1080, g, peakMb(later.child.pid));
          stop(later.child);
          if (g->label == "Golvix" && round == 0)
            drawnLater += std::to_string(w) + "×" + std::to_string(h) + ": " +
                          std::to_string(drawnFromVectors(later)) + "\n";
        }
        closeGame(later);
        closeGame(s);
      }
    }
    for (const Game* g : games) {
      if (!wanted("exit")) break;
      Session s = openGame(*g, 800, 600);
      if (!s.ok) {
        closeGame(s);
        continue;
      }
      toMenu(s);
      run("xdotool mousemove --window " + s.window.id + " " +
          std::to_string(static_cast<int>(at::sair[0])) + " " +
          std::to_string(static_cast<int>(at::sair[1])));
      sleepMs(300);
      run("xdotool click 1");
      long long t0 = nowUs();
      int status = 0;
      while (waitpid(s.child.pid, &status, WNOHANG) == 0 && nowUs() - t0 < 5000000) usleep(500);
      double ms = (nowUs() - t0) / 1000.0;
      s.child.pid = -1;
      add(exitRow, g, ms);
      closeGame(s);
    }
  }

  // The opening screen at rest, once: the music runs its whole length.
  if (only.empty() || only == "idle") {
    double music = platform::soundLength(fs::path(GOLVIX_DEFAULT_ASSETS) / "sounds" / "trilha.mp3")
                       .value_or(0) /
                   1e6;
    for (const Game* g : games) {
      Session s = openGame(*g, 800, 600);
      if (!s.ok) continue;
      add(idleMusic, g, cpuPercent(s.child.pid, std::min(window, std::max(1.0, music - 7.5))));
      double wait = music + 4 - 6.5 - window;
      if (wait > 0) sleepMs(wait * 1000);
      add(idleQuiet, g, cpuPercent(s.child.pid, window));
      closeGame(s);
    }
  }

  std::printf("| measure | Golvix |%s TuxMath | Golvix / TuxMath |\n|---|---|%s---|---|\n",
              before.binary.empty() ? "" : " before |", before.binary.empty() ? "" : "---|");
  for (Row* r : {&pixelsFresh, &pixels, &pixelsNoSound, &bareRow, &q800, &q1080, &qFloor, &mem800,
                 &memLater800, &mem1080, &memLater1080, &exitRow, &idleMusic, &idleQuiet}) {
    std::string ratio;
    if (!r->golvix.empty() && !r->tux.empty() && median(r->tux) > 0) {
      char buf[32];
      std::snprintf(buf, sizeof buf, "%.2f", median(r->golvix) / median(r->tux));
      ratio = buf;
    }
    std::printf("| %s | %s |%s %s | %s |\n", r->measure.c_str(), cell(r->golvix, r->unit).c_str(),
                before.binary.empty() ? "" : (" " + cell(r->before, r->unit) + " |").c_str(),
                cell(r->tux, r->unit).c_str(), ratio.c_str());
  }
  if (!bareRow.golvix.empty()) {
    std::printf(
        "\nFirst pixels against the bare SDL window: %.2f× with a sound device, %.2f× without",
        median(pixels.golvix) / median(bareRow.golvix),
        median(pixelsNoSound.golvix) / median(bareRow.golvix));
    if (!pixels.before.empty())
      std::printf(" (before: %.2f× and %.2f×)", median(pixels.before) / median(bareRow.golvix),
                  median(pixelsNoSound.before) / median(bareRow.golvix));
    std::printf("; the first start %.2f×.\n", median(pixelsFresh.golvix) / median(bareRow.golvix));
  }
  std::printf("Medians of %d round%s, the programs taking turns in one X server.\n", rounds,
              rounds == 1 ? "" : "s");
  if (!budgets.empty())
    std::printf("\nThe game's picture budgets over a whole part:\n%s", budgets.c_str());
  if (!drawnLater.empty())
    std::printf("\nPictures the later play still drew from the vectors:\n%s", drawnLater.c_str());
  std::error_code ec;
  fs::remove_all("/tmp/golvix-bench-pixels", ec);
  for (const Game* g : games) fs::remove_all("/tmp/golvix-bench-cache-" + g->label, ec);
  return 0;
}

// Measures the real game as a player runs it, in a real window (run it under
// Xvfb with bench/run): start-up to the first frame on screen, CPU use while
// the opening screen idles (with its music playing and after it has ended),
// and peak memory. TuxMath, when installed, is measured the same way.
//
//   app_bench GOLVIX [TUXMATH] [--runs N] [--quick]

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/audio/SoundLength.h"

namespace {

long long nowUs() {
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<long long>(ts.tv_sec) * 1000000 + ts.tv_nsec / 1000;
}

struct Child {
  pid_t pid = -1;
  int err = -1;  ///< read end of the child's stderr
};

Child spawn(const std::vector<std::string>& argv, bool reportFirstFrame) {
  int fds[2];
  if (pipe(fds) != 0) return {};
  pid_t pid = fork();
  if (pid == 0) {
    dup2(fds[1], 2);
    close(fds[0]);
    int devnull = open("/dev/null", O_WRONLY);
    if (devnull >= 0) dup2(devnull, 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    if (reportFirstFrame) setenv("GOLVIX_REPORT_FIRST_FRAME", "1", 1);
    std::vector<char*> args;
    for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    execv(args[0], args.data());
    _exit(127);
  }
  close(fds[1]);
  return {pid, fds[0]};
}

void stop(Child& c) {
  if (c.pid > 0) {
    kill(c.pid, SIGTERM);
    for (int i = 0; i < 100; ++i) {
      if (waitpid(c.pid, nullptr, WNOHANG) == c.pid) {
        c.pid = -1;
        break;
      }
      usleep(10000);
    }
    if (c.pid > 0) {
      kill(c.pid, SIGKILL);
      waitpid(c.pid, nullptr, 0);
    }
  }
  if (c.err >= 0) close(c.err);
  c = {};
}

/// Time from spawn to the game's own report of its first frame on screen.
double firstFrameMs(const std::string& golvix, const std::string& dataDir) {
  long long t0 = nowUs();
  Child c = spawn({golvix, "--data-dir", dataDir}, true);
  FILE* f = fdopen(c.err, "r");
  char line[512];
  double ms = -1;
  while (f && fgets(line, sizeof line, f)) {
    long long at = 0;
    if (std::sscanf(line, "golvix first frame at %lld us", &at) == 1) {
      ms = (at - t0) / 1000.0;
      break;
    }
  }
  if (f) fclose(f);
  c.err = -1;
  stop(c);
  return ms;
}

bool windowVisible(pid_t pid) {
  std::string cmd = "xdotool search --onlyvisible --pid " + std::to_string(pid) + " 2>/dev/null";
  FILE* p = popen(cmd.c_str(), "r");
  if (!p) return false;
  char buf[64];
  bool any = fgets(buf, sizeof buf, p) != nullptr;
  pclose(p);
  return any;
}

/// Time from spawn until the program has a visible window (polled, so a few ms coarse).
double windowMs(const std::vector<std::string>& argv) {
  long long t0 = nowUs();
  Child c = spawn(argv, false);
  double ms = -1;
  while (nowUs() - t0 < 10000000) {
    if (windowVisible(c.pid)) {
      ms = (nowUs() - t0) / 1000.0;
      break;
    }
  }
  stop(c);
  return ms;
}

/// CPU seconds (user + system) of a process so far, threads that ended included.
double cpuSeconds(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::string s((std::istreambuf_iterator<char>(in)), {});
  auto close = s.rfind(')');
  if (close == std::string::npos) return 0;
  std::istringstream fields(s.substr(close + 2));
  std::string tok;
  unsigned long long utime = 0, stime = 0;
  for (int i = 3; i <= 15 && fields >> tok; ++i) {
    if (i == 14) utime = std::stoull(tok);
    if (i == 15) stime = std::stoull(tok);
  }
  return static_cast<double>(utime + stime) / sysconf(_SC_CLK_TCK);
}

bool alive(pid_t pid) {
  return waitpid(pid, nullptr, WNOHANG) == 0;
}

long peakKb(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(in, line))
    if (line.rfind("VmHWM:", 0) == 0) return std::atol(line.c_str() + 6);
  return -1;
}

/// Percent of one core over `seconds`, from `after` seconds after start.
double cpuPercent(pid_t pid, double seconds) {
  double c0 = cpuSeconds(pid);
  long long t0 = nowUs();
  usleep(static_cast<useconds_t>(seconds * 1e6));
  double c1 = cpuSeconds(pid);
  return 100.0 * (c1 - c0) / ((nowUs() - t0) / 1e6);
}

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? -1 : v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  std::string golvix, tuxmath;
  int runs = 7;
  bool quick = false;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if (a == "--runs" && i + 1 < argc)
      runs = std::atoi(argv[++i]);
    else if (a == "--quick")
      quick = true;
    else if (golvix.empty())
      golvix = a;
    else
      tuxmath = a;
  }
  if (golvix.empty() || !std::getenv("DISPLAY")) {
    std::fprintf(stderr,
                 "usage: app_bench GOLVIX [TUXMATH] [--runs N] [--quick]  (needs a display)\n");
    return 2;
  }
  char tmpl[] = "/tmp/golvix-bench-XXXXXX";
  std::string data = mkdtemp(tmpl);
  std::filesystem::path assets = GOLVIX_DEFAULT_ASSETS;
  double music = platform::soundLength(assets / "sounds" / "trilha.mp3").value_or(0) / 1e6;
  double window = quick ? 5 : 20;

  std::vector<double> first, golvixWin, tuxWin;
  for (int i = 0; i < runs; ++i) {
    first.push_back(firstFrameMs(golvix, data));
    golvixWin.push_back(windowMs({golvix, "--data-dir", data}));
    if (!tuxmath.empty()) tuxWin.push_back(windowMs({tuxmath}));
  }
  std::printf("| measure | Golvix | TuxMath |\n|---|---|---|\n");
  std::printf("| start-up to the first frame on screen (median of %d) | %.0f ms | |\n", runs,
              median(first));
  std::printf("| start-up to a visible window (median of %d, polled) | %.0f ms | %s |\n", runs,
              median(golvixWin),
              tuxmath.empty()
                  ? "not installed"
                  : (std::to_string(static_cast<int>(median(tuxWin) + 0.5)) + " ms").c_str());

  // The intro stops at frame 155 (about 5.2 s); its music goes on until it ends.
  for (auto [w, h] : {std::pair{800, 600}, std::pair{1920, 1080}}) {
    std::vector<std::string> args = {golvix, "--data-dir", data};
    if (w != 800) args.insert(args.end(), {"--size", std::to_string(w) + "x" + std::to_string(h)});
    Child c = spawn(args, false);
    usleep(6000000);
    double playing = cpuPercent(c.pid, std::min(window, std::max(1.0, music - 6.5)));
    double ended = -1;
    if (w == 800) {
      double wait = music + 1 - 6 - window;
      if (wait > 0) usleep(static_cast<useconds_t>(wait * 1e6));
      ended = cpuPercent(c.pid, window);
    }
    long peak = peakKb(c.pid);
    stop(c);
    std::printf("| %dx%d: CPU at the opening screen after the intro, music playing | %.2f %% | |\n",
                w, h, playing);
    if (ended >= 0)
      std::printf("| %dx%d: CPU at the opening screen, music ended | %.2f %% | |\n", w, h, ended);
    std::printf("| %dx%d: peak memory (VmHWM) | %.1f MB | |\n", w, h, peak / 1024.0);
  }
  if (!tuxmath.empty()) {
    Child c = spawn({tuxmath, "--windowed"}, false);
    usleep(6000000);
    double cpu = cpuPercent(c.pid, window);
    long peak = peakKb(c.pid);
    if (alive(c.pid)) {
      std::printf(
          "| TuxMath at its menu: CPU | | %.2f %% |\n| TuxMath: peak memory (VmHWM) | | %.1f MB "
          "|\n",
          cpu, peak / 1024.0);
    } else {
      std::printf(
          "| TuxMath at its menu: CPU and memory | | it ended before it could be measured |\n");
    }
    stop(c);
  }
  std::error_code ec;
  std::filesystem::remove_all(data, ec);
  return 0;
}

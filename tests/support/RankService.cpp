/*
 * Runs the ranking program as a child process, finds out which port it took, and ends and reaps
 * it. The constructor makes a temporary folder, builds the arguments, forks, and reads the child's
 * standard output through a pipe until a full line or a deadline. From then on pid_ holds the
 * state: it is positive while a child is left to reap and -1 after that, so ending it twice does
 * nothing. Standard error goes to a file in that folder, so it can be read only while the folder
 * exists. runTool() uses a child of its own and none of this state.
 */
#include "tests/support/RankService.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

namespace golvix::test {

namespace {

// The pointers lead into the strings of args, so args must outlive the result and stay unchanged.
// execv needs the closing null pointer.
std::vector<char*> argvOf(std::vector<std::string>& args) {
  std::vector<char*> out;
  for (auto& a : args) out.push_back(a.data());
  out.push_back(nullptr);
  return out;
}

// WEXITSTATUS means something only after a normal exit, so death by a signal becomes -1.
int exitStatus(int status) {
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace

std::string RankService::binary() {
#ifdef GOLVIX_RANK_BINARY
  return GOLVIX_RANK_BINARY;
#else
  // Built beside the game.
  return (std::filesystem::path(GOLVIX_BINARY).parent_path() / "golvix-rank").string();
#endif
}

RankService::RankService(Settings settings) {
  char pattern[] = "/tmp/golvix-rank-test.XXXXXX";
  if (!mkdtemp(pattern)) return;
  folder_ = pattern;
  ownsFolder_ = true;
  database_ = settings.database.empty() ? folder_ + "/rank.sqlite3" : settings.database;
  keyFile_ = settings.keyFile;
  if (keyFile_.empty()) {
    // A given database without a key file gets a key path in this instance's own folder. A second
    // instance on the same database therefore uses another key file unless keyFile() is passed on
    // to it.
    keyFile_ = settings.database.empty() ? folder_ + "/rank.key" : folder_ + "/postgres.key";
  }
  errorsPath_ = folder_ + "/stderr.log";

  std::vector<std::string> args = {
      binary(),     "--listen", "127.0.0.1:" + std::to_string(settings.port),
      "--database", database_,  "--key-file",
      keyFile_};
  args.insert(args.end(), settings.args.begin(), settings.args.end());
  // Made before fork: the child may only make async-signal-safe calls.
  auto argv = argvOf(args);
  int out[2];
  // O_CLOEXEC closes both pipe ends in the child at execv. The copies dup2 makes do not carry the
  // flag, so its standard output stays open.
  if (pipe2(out, O_CLOEXEC) != 0) return;
  pid_ = fork();
  if (pid_ == 0) {
    int err = open(errorsPath_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    dup2(out[1], STDOUT_FILENO);
    if (err >= 0) dup2(err, STDERR_FILENO);
    execv(argv[0], argv.data());
    // Reached only when execv fails. _exit skips the exit handlers and stdio buffers inherited
    // from the test process.
    _exit(127);
  }
  // While the parent held this end open, read() would never report end of file for a child that
  // died early.
  close(out[1]);
  // The service prints "... listening on http://127.0.0.1:PORT/ ..." once it listens.
  std::string line;
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (pid_ > 0 && line.find('\n') == std::string::npos) {
    // Worked out anew in each round, so a line arriving in pieces still shares one limit of 20
    // seconds.
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) break;
    pollfd p{out[0], POLLIN, 0};
    if (poll(&p, 1, static_cast<int>(left.count())) <= 0) break;
    char buf[256];
    ssize_t n = read(out[0], buf, sizeof buf);
    if (n <= 0) break;
    line.append(buf, static_cast<std::size_t>(n));
  }
  close(out[0]);
  std::size_t at = line.find("127.0.0.1:");
  if (at != std::string::npos) port_ = std::atoi(line.c_str() + at + 10);
  if (port_ <= 0 && pid_ > 0) {
    // It could not start: it has ended, or is ended here.
    int status = 0;
    auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (waitpid(pid_, &status, WNOHANG) == 0) {
      if (std::chrono::steady_clock::now() > giveUp) {
        ::kill(pid_, SIGKILL);
        waitpid(pid_, &status, 0);
        break;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    startStatus_ = exitStatus(status);
    pid_ = -1;
  }
}

RankService::~RankService() {
  if (pid_ > 0) terminate();
  if (ownsFolder_ && !keep_) {
    std::error_code ec;
    std::filesystem::remove_all(folder_, ec);
  }
}

std::string RankService::baseUrl() const {
  return "http://127.0.0.1:" + std::to_string(port_) + "/";
}

int RankService::terminate(std::chrono::milliseconds patience) {
  if (pid_ <= 0) return -1;
  ::kill(pid_, SIGTERM);
  auto deadline = std::chrono::steady_clock::now() + patience;
  int status = 0;
  // waitpid has no time limit of its own, so it is asked every 5 ms; 0 means the child still runs.
  while (waitpid(pid_, &status, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() > deadline) {
      ::kill(pid_, SIGKILL);
      waitpid(pid_, &status, 0);
      pid_ = -1;
      return -1;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  pid_ = -1;
  return exitStatus(status);
}

void RankService::kill() {
  if (pid_ <= 0) return;
  ::kill(pid_, SIGKILL);
  int status = 0;
  waitpid(pid_, &status, 0);
  pid_ = -1;
}

int RankService::wait() {
  if (pid_ <= 0) return -1;
  int status = 0;
  waitpid(pid_, &status, 0);
  pid_ = -1;
  return exitStatus(status);
}

std::string RankService::errors() const {
  std::ifstream in(errorsPath_);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

std::string RankService::runTool(const std::vector<std::string>& toolArgs, int* status) {
  std::vector<std::string> args = {binary()};
  args.insert(args.end(), toolArgs.begin(), toolArgs.end());
  auto argv = argvOf(args);
  int out[2];
  if (pipe2(out, O_CLOEXEC) != 0) return {};
  pid_t pid = fork();
  if (pid == 0) {
    dup2(out[1], STDOUT_FILENO);
    // Both streams share one pipe, so the returned text also holds the error messages.
    dup2(out[1], STDERR_FILENO);
    execv(argv[0], argv.data());
    _exit(127);
  }
  close(out[1]);
  std::string text;
  char buf[4096];
  // Output is drained before waitpid: a child that filled the pipe would block in write and never
  // exit.
  for (ssize_t n; (n = read(out[0], buf, sizeof buf)) > 0;)
    text.append(buf, static_cast<std::size_t>(n));
  close(out[0]);
  int st = 0;
  waitpid(pid, &st, 0);
  if (status) *status = exitStatus(st);
  return text;
}

}  // namespace golvix::test

/*
 * Forks the game with its standard input and output joined to two pipes, then exchanges one line
 * of command for lines of output up to a closing status line. The other helpers build on command
 * through run, which turns an error into a test failure. finish closes the command pipe and
 * collects the child, while the destructor kills a child that is still there first. A failed pipe
 * or fork leaves the object not running, and command then reports an error.
 */
#include "tests/support/LiveGame.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

namespace golvix::test {

LiveGame::LiveGame(const std::filesystem::path& dataDir, std::vector<std::string> options) {
  int in[2], out[2];
  if (pipe(in) != 0) return;
  if (pipe(out) != 0) {
    close(in[0]), close(in[1]);
    return;
  }
  std::vector<std::string> args = {GOLVIX_BINARY,    "--headless", "--data-dir",
                                   dataDir.string(), "--script",   "-"};
  args.insert(args.end(), options.begin(), options.end());
  // argv points into the strings of args, so args must not change between here and execv.
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_ = fork();
  if (pid_ == 0) {
    dup2(in[0], 0);
    dup2(out[1], 1);
    int devnull = ::open("/dev/null", O_WRONLY);
    if (devnull >= 0) dup2(devnull, 2);
    // The child must drop its copy of the write end in[1], or it would hold its own input open and
    // not see the end when the parent closes it.
    close(in[0]), close(in[1]), close(out[0]), close(out[1]);
    execv(GOLVIX_BINARY, argv.data());
    // _exit skips the exit handlers and stream buffers copied from the test process, which exit
    // would run and flush a second time.
    _exit(127);
  }
  close(in[0]);
  close(out[1]);
  if (pid_ < 0) {
    close(in[1]), close(out[0]);
    return;
  }
  // A game that went away must fail the test, not kill it.
  signal(SIGPIPE, SIG_IGN);
  to_ = fdopen(in[1], "w");
  from_ = fdopen(out[0], "r");
}

LiveGame::~LiveGame() {
  // Killing first keeps the wait in finish from hanging on a busy game. After an earlier finish
  // pid_ is -1, so no unrelated process is signalled.
  if (pid_ > 0) {
    kill(pid_, SIGKILL);
    finish();
  }
  if (to_) fclose(to_);
  if (from_) fclose(from_);
}

std::vector<std::string> LiveGame::command(const std::string& line, std::string* error) {
  std::vector<std::string> lines;
  // Without the flush the line could stay in the buffer while both sides wait for each other.
  if (!to_ || !from_ || std::fprintf(to_, "%s\n", line.c_str()) < 0 || std::fflush(to_) != 0) {
    *error = "the game is not running";
    return {};
  }
  char* buf = nullptr;
  std::size_t cap = 0;
  ssize_t n;
  // getline allocates and grows buf itself, so each way out of this function frees it.
  while ((n = getline(&buf, &cap, from_)) >= 0) {
    std::string got(buf, static_cast<std::size_t>(n));
    while (!got.empty() && got.back() == '\n') got.pop_back();
    if (got == "ok") {
      std::free(buf);
      return lines;
    }
    if (got.rfind("error: ", 0) == 0) {
      std::free(buf);
      *error = got.substr(7);
      return {};
    }
    lines.push_back(std::move(got));
  }
  std::free(buf);
  *error = "the game ended";
  return {};
}

std::vector<std::string> LiveGame::run(const std::string& line) {
  std::string error;
  auto out = command(line, &error);
  EXPECT_TRUE(error.empty()) << line << ": " << error;
  return out;
}

void LiveGame::toMenuAsFirstListed() {
  for (const char* c :
       {"frames 200", "click btStart", "frames 3", "click mcBarra[1]", "click btnAvancar"})
    run(c);
}

std::vector<nlohmann::json> LiveGame::shown() {
  std::vector<nlohmann::json> out;
  for (const auto& l : run("dump")) {
    // The false makes bad JSON come back as a discarded value instead of an exception, and such
    // lines are skipped.
    auto j = nlohmann::json::parse(l, nullptr, false);
    if (!j.is_discarded() && j.value("shown", false)) out.push_back(std::move(j));
  }
  return out;
}

// Later matches overwrite earlier ones, so the last one listed in the dump wins.
std::string LiveGame::text(const std::string& name) {
  std::string found;
  for (const auto& j : shown())
    if (j["name"] == name && j.contains("text")) found = j["text"];
  return found;
}

int LiveGame::finish() {
  if (to_) {
    fclose(to_);
    to_ = nullptr;
  }
  int status = 0;
  if (pid_ > 0 && waitpid(pid_, &status, 0) == pid_) pid_ = -1;
  // A game ended by a signal has no exit status and gives -1.
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace golvix::test

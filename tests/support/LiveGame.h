#pragma once
// The real program run as a child process and driven command by command
// through `--script -`: each command's output is read up to its "ok" line.

#include <sys/types.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace golvix::test {

class LiveGame {
 public:
  /// Starts the game headless on `dataDir`, with these options added.
  explicit LiveGame(const std::filesystem::path& dataDir, std::vector<std::string> options = {});
  ~LiveGame();
  LiveGame(const LiveGame&) = delete;
  LiveGame& operator=(const LiveGame&) = delete;

  bool running() const { return pid_ > 0; }
  /// Sends one command; its output lines, or nothing with `error` set (the
  /// game's own "error: ..." reason, or that it went away).
  std::vector<std::string> command(const std::string& line, std::string* error);
  /// Sends one command that must succeed (a test failure otherwise).
  std::vector<std::string> run(const std::string& line);
  /// Past the opening screen, picks the first player listed and advances to the
  /// main menu, as that child would.
  void toMenuAsFirstListed();
  /// The elements shown now, as `dump` gives them.
  std::vector<nlohmann::json> shown();
  /// The text of the topmost shown text field called `name`, or "" when none.
  std::string text(const std::string& name);
  /// Waits for the game to end; its exit status.
  int finish();

 private:
  pid_t pid_ = -1;
  FILE* to_ = nullptr;
  FILE* from_ = nullptr;
};

}  // namespace golvix::test

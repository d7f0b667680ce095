#pragma once
// The real ranking service, build/golvix-rank, run as a child process on a free
// loopback port with a database of its own, for tests that need a ranking to talk to.

#include <sys/types.h>

#include <chrono>
#include <string>
#include <vector>

namespace golvix::test {

class RankService {
 public:
  struct Settings {
    /// The --database setting; empty for a new SQLite file in a temporary folder.
    std::string database;
    /// The key file; empty for the default (beside the SQLite file, or in the
    /// temporary folder for PostgreSQL).
    std::string keyFile;
    /// Further options, e.g. {"--record-limit", "0"}.
    std::vector<std::string> args;
    /// Listen on this port rather than on one the system picks.
    int port = 0;
  };

  /// Starts the service and waits until it listens. When it cannot start,
  /// started() is false and errors() says why.
  explicit RankService(Settings settings);
  RankService() : RankService(Settings{}) {}
  /// Stops the service (SIGTERM, then SIGKILL if it hangs) and removes the
  /// temporary folder, unless keepFolder() was asked for.
  ~RankService();
  RankService(const RankService&) = delete;
  RankService& operator=(const RankService&) = delete;

  bool started() const { return port_ > 0; }
  /// When it could not start: its exit status (-1 if it had to be killed).
  int startStatus() const { return startStatus_; }
  int port() const { return port_; }
  /// The base address the game takes: "http://127.0.0.1:PORT/".
  std::string baseUrl() const;
  /// The --database setting in use, to start another instance on the same ranking.
  const std::string& database() const { return database_; }
  const std::string& keyFile() const { return keyFile_; }
  /// The temporary folder holding the SQLite file and the key.
  const std::string& folder() const { return folder_; }
  void keepFolder() { keep_ = true; }

  /// Sends SIGTERM and waits; the exit status, or -1 when it had to be killed.
  int terminate(std::chrono::milliseconds patience = std::chrono::seconds(15));
  /// Ends it at once with SIGKILL, as a power cut or a crash would.
  void kill();
  /// Waits for it to exit on its own; its exit status, or -1 on a signal.
  int wait();
  /// What it wrote to standard error so far.
  std::string errors() const;

  /// The path of the golvix-rank program the tests run.
  static std::string binary();
  /// Runs golvix-rank with the arguments, to its end; its standard output, and its
  /// exit status in `status`.
  static std::string runTool(const std::vector<std::string>& args, int* status = nullptr);

 private:
  pid_t pid_ = -1;
  int port_ = 0;
  int startStatus_ = 0;
  bool keep_ = false;
  bool ownsFolder_ = false;
  std::string folder_;
  std::string database_;
  std::string keyFile_;
  std::string errorsPath_;
};

}  // namespace golvix::test

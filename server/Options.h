#pragma once
// golvix-rank's command line.

#include <optional>
#include <string>

namespace rank {

struct Options {
  enum class Command { Serve, Remove, List, Help, Version };
  Command command = Command::Serve;

  std::string listenHost = "127.0.0.1";
  int listenPort = 8765;
  /// Empty: the SQLite file in the data folder.
  std::string database;
  /// Empty: beside the SQLite file, or in the data folder for PostgreSQL.
  std::string keyFile;
  /// The name whose entries --remove takes out.
  std::string removeName;

  /// Threads serving HTTP; 0 picks from the machine's cores (at most 4).
  int threads = 0;
  /// Database connections that record; 0 picks 1 for SQLite and 4 for PostgreSQL.
  int writers = 0;
  int maxConnections = 512;
  /// Seconds a request may take to arrive once its first byte has, and a reply to leave.
  double requestTimeout = 5;
  /// Seconds a kept-alive connection may wait for its next request.
  double idleTimeout = 15;
  /// Recordings a minute per client address; 0 for no limit.
  int recordLimit = 10;
  /// A reverse proxy whose X-Forwarded-For names the real client; empty for none.
  std::string trustedProxy;
};

/// Reads the command line. On a mistake returns nothing and says what is wrong in `error`.
std::optional<Options> parseOptions(int argc, char** argv, std::string& error);

/// What --help prints: the options and how to run the service for a school.
std::string helpText();

}  // namespace rank

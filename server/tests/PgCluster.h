#pragma once
// A throwaway PostgreSQL cluster for this test process, started by tools/pg-scratch
// on first use and stopped when the process ends.

#include <string>

namespace rank::test {

class PgCluster {
 public:
  /// The cluster, started if need be; nullptr when it cannot be, with the reason
  /// in `why` (the server binaries are not installed, most often).
  static PgCluster* shared(std::string& why);

  /// Restarts the database server, dropping every connection to it; true when it is back.
  bool restart();
  /// A new, empty database on the cluster: its URL.
  std::string newDatabase();
  /// Runs one SQL statement on the database and returns the first column of every
  /// row, joined by new lines.
  static std::string query(const std::string& url, const std::string& sql);

  ~PgCluster();

 private:
  PgCluster() = default;

  std::string dir_;
  std::string adminUrl_;
  int databases_ = 0;
};

}  // namespace rank::test

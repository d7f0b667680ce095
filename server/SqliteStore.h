#pragma once
// The ranking in one SQLite file, in WAL mode: readers never wait for the writer,
// and a commit is on disk before it is acknowledged.

#include <cstdint>
#include <string>

#include "server/Store.h"

struct sqlite3;

namespace rank {

class SqliteStore final : public Store {
 public:
  /// Opens (or makes) the file and its folder. Throws std::runtime_error.
  explicit SqliteStore(const std::string& path);
  ~SqliteStore() override;
  SqliteStore(const SqliteStore&) = delete;
  SqliteStore& operator=(const SqliteStore&) = delete;

  std::string prepare(const std::string& keyCheck) override;
  RecordOutcome record(const StoredEntry& entry, bool announce) override;
  std::vector<RankRow> top(int limit) override;
  int remove(const std::string& nome) override;
  bool waitForChange(std::chrono::milliseconds timeout) override;

 private:
  void exec(const char* sql);
  std::int64_t dataVersion();

  std::string path_;
  sqlite3* db_ = nullptr;
  std::int64_t seenVersion_ = -1;
};

}  // namespace rank

#pragma once
// The ranking in a PostgreSQL database that several service instances share. A
// change is announced on a notification channel, so every instance refreshes its
// listing at once instead of polling.

#include <memory>
#include <string>

#include "server/Store.h"

namespace rank {

class PostgresStore final : public Store {
 public:
  /// Connects to the URL. Throws std::runtime_error, without repeating the URL.
  explicit PostgresStore(std::string url);
  ~PostgresStore() override;

  std::string prepare(const std::string& keyCheck) override;
  RecordOutcome record(const StoredEntry& entry, bool announce) override;
  std::vector<RankRow> top(int limit) override;
  int remove(const std::string& nome) override;
  bool waitForChange(std::chrono::milliseconds timeout) override;

 private:
  struct Link;
  Link& link();
  /// Runs `work` on the connection, once more on a new connection when the old one
  /// turns out broken, and turns the database's failures into std::runtime_error.
  template <typename Work>
  auto guarded(Work&& work);

  std::string url_;
  std::unique_ptr<Link> link_;
  bool notified_ = false;
  int quietWaits_ = 0;
};

}  // namespace rank

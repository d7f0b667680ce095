#pragma once
// What the local store's tests share: a data folder of their own, a fixed clock,
// the warnings the store logs, and a way to reach the database behind the
// store's back.

#include <sqlite3.h>

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "platform/core/Clock.h"
#include "platform/store/LocalStore.h"

namespace platform::test {

std::string readFile(const std::filesystem::path& path);
void writeFile(const std::filesystem::path& path, const std::string& bytes);

// Reaches the database file behind the store's back, as a damaged disk or an older
// game would.
class RawDb {
 public:
  explicit RawDb(const std::filesystem::path& path);
  ~RawDb();
  RawDb(const RawDb&) = delete;
  RawDb& operator=(const RawDb&) = delete;

  void exec(const std::string& sql);
  std::vector<std::vector<std::string>> query(const std::string& sql);

 private:
  sqlite3* db_ = nullptr;
};

class LocalStoreTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  std::unique_ptr<LocalStore> open() {
    return LocalStore::open(dataDir_, clock_, "golvix.sqlite3");
  }
  std::filesystem::path databaseFile() const { return dataDir_ / "golvix.sqlite3"; }
  /// Where a database found damaged at the fixed time is kept.
  std::filesystem::path asideFolder() const {
    return dataDir_ / "golvix.sqlite3.damaged-20261223-061500";
  }

  /// Writes content under name through a store of its own and closes it.
  void storeNow(const std::string& name, const Record& content);
  Record storedNow(const std::string& name) { return open()->store(name).values(); }
  /// (key, reason, time) of what was moved aside under a store name.
  std::vector<std::vector<std::string>> quarantined(const std::string& name);
  /// The stored JSON text of one key, as the database holds it.
  std::string storedText(const std::string& name, const std::string& key);

  bool warned(std::string_view about) const;
  std::string warnings() const;

  std::filesystem::path root_;
  std::filesystem::path dataDir_;
  ManualClock clock_;
};

/// Warnings and errors the store logged since the fixture started.
std::vector<std::string>& loggedWarnings();

}  // namespace platform::test

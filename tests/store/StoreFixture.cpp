/*
 * Gives each store test a fresh folder, a fixed time and an empty list of warnings, and reads or
 * alters the database through a separate SQLite connection. `SetUp` installs a log sink that
 * gathers warnings in one process-wide list, which `warned` and `warnings` search, and `TearDown`
 * takes the sink out again. The helpers open a store or a RawDb for one job and close it on
 * return, so what they read comes from the file and not from a store's memory.
 */
#include "tests/store/StoreFixture.h"

#include <cstdlib>
#include <fstream>

#include "platform/core/Log.h"

namespace platform::test {
namespace fs = std::filesystem;

std::vector<std::string>& loggedWarnings() {
  static std::vector<std::string> lines;
  return lines;
}

namespace {
void captureLog(LogLevel level, std::string_view line) {
  if (level >= LogLevel::Warn) loggedWarnings().emplace_back(line);
}
}  // namespace

std::string readFile(const fs::path& path) {
  // A file that cannot be opened reads as an empty string, the same as an empty file.
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

void writeFile(const fs::path& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
}

RawDb::RawDb(const fs::path& path) {
  // Opens through SQLite's default VFS, so while a FaultVfs lives this connection's calls are
  // counted and can fail too.
  sqlite3_open(path.c_str(), &db_);
}

RawDb::~RawDb() {
  sqlite3_close(db_);
}

void RawDb::exec(const std::string& sql) {
  char* message = nullptr;
  if (sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, &message) != SQLITE_OK)
    ADD_FAILURE() << sql << ": " << (message ? message : "?");
  sqlite3_free(message);
}

std::vector<std::vector<std::string>> RawDb::query(const std::string& sql) {
  std::vector<std::vector<std::string>> rows;
  sqlite3_stmt* stmt = nullptr;
  if (sqlite3_prepare_v2(db_, sql.c_str(), -1, &stmt, nullptr) != SQLITE_OK) {
    ADD_FAILURE() << sql << ": " << sqlite3_errmsg(db_);
    // A statement that cannot be prepared fails the test and gives no rows.
    return rows;
  }
  while (sqlite3_step(stmt) == SQLITE_ROW) {
    auto& row = rows.emplace_back();
    for (int c = 0; c < sqlite3_column_count(stmt); ++c) {
      // The text is asked for before its length, because the conversion to text can change the
      // number of bytes. Using that length keeps zero bytes inside a value.
      auto text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, c));
      row.emplace_back(text ? std::string(text, sqlite3_column_bytes(stmt, c)) : "NULL");
    }
  }
  sqlite3_finalize(stmt);
  return rows;
}

void LocalStoreTest::SetUp() {
  std::string pattern = (fs::temp_directory_path() / "golvix-store-XXXXXX").string();
  // `mkdtemp` makes the folder and writes its final name over the X's in `pattern`.
  ASSERT_NE(mkdtemp(pattern.data()), nullptr);
  root_ = pattern;
  dataDir_ = root_ / "dados";
  // `asideFolder` spells out this same moment as 20261223-061500, so the two must change together.
  clock_.setLocalTime({2026, 12, 23, 6, 15, 0, 0, 3});
  loggedWarnings().clear();
  setLogSink(&captureLog);
}

void LocalStoreTest::TearDown() {
  setLogSink(nullptr);
  std::error_code ec;
  // With an error code given, a failed removal does not throw.
  fs::remove_all(root_, ec);
}

void LocalStoreTest::storeNow(const std::string& name, const Record& content) {
  auto store = open();
  NamedStore& s = store->store(name);
  for (const auto& [key, value] : content) s.set(key, value);
  ASSERT_TRUE(s.flush());
}

std::vector<std::vector<std::string>> LocalStoreTest::quarantined(const std::string& name) {
  RawDb raw(databaseFile());
  // SQLite never finds a text equal to a blob, so without the cast no row would match.
  std::string byName = "WHERE store = CAST('" + name + "' AS BLOB)";
  return raw.query("SELECT CAST(key AS TEXT), reason, moved_at FROM quarantine " + byName +
                   " ORDER BY id");
}

std::string LocalStoreTest::storedText(const std::string& name, const std::string& key) {
  RawDb raw(databaseFile());
  auto rows = raw.query("SELECT value FROM entry WHERE store = CAST('" + name +
                        "' AS BLOB) AND key = CAST('" + key + "' AS BLOB)");
  // A missing key gives an empty string.
  return rows.empty() ? std::string() : rows[0][0];
}

bool LocalStoreTest::warned(std::string_view about) const {
  for (const auto& line : loggedWarnings())
    if (line.find(about) != std::string::npos) return true;
  return false;
}

std::string LocalStoreTest::warnings() const {
  std::string all;
  for (const auto& line : loggedWarnings()) all += line + "\n";
  return all;
}

}  // namespace platform::test

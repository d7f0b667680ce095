/*
 * Keeps the ranking in SQLite over one connection, which the constructor opens in WAL mode and the
 * destructor closes. Queries run through a scoped statement that turns an SQLite error into an
 * exception, and the writing methods hold the write lock from their first step to their commit.
 * The tables come from prepare(), so it must have run on the database before entries are recorded
 * or listed. waitForChange() polls, and remembers between calls the last data version it saw.
 */
#include "server/SqliteStore.h"

#include <stdexcept>
#include <thread>

#include <sqlite3.h>

#include "server/DataDir.h"
#include "server/Schema.h"
#include "server/Timestamp.h"

namespace rank {

namespace {

// One prepared statement, finalised however the scope is left.
class Statement {
 public:
  Statement(sqlite3* db, const char* sql) : db_(db) {
    if (sqlite3_prepare_v2(db, sql, -1, &stmt_, nullptr) != SQLITE_OK) fail();
  }
  ~Statement() { sqlite3_finalize(stmt_); }
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;

  // SQLITE_TRANSIENT has SQLite copy the text, so a temporary such as the result of utcNow() may
  // be gone before step() runs.
  Statement& bind(int i, const std::string& text) {
    if (sqlite3_bind_text(stmt_, i, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT) !=
        SQLITE_OK) {
      fail();
    }
    return *this;
  }
  Statement& bind(int i, std::int64_t value) {
    if (sqlite3_bind_int64(stmt_, i, value) != SQLITE_OK) fail();
    return *this;
  }
  /// Steps once: true while a row is there, false when done.
  bool step() {
    int rc = sqlite3_step(stmt_);
    if (rc == SQLITE_ROW) return true;
    if (rc == SQLITE_DONE) return false;
    fail();
  }
  std::string text(int col) const {
    const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, col));
    return p ? std::string(p, static_cast<std::size_t>(sqlite3_column_bytes(stmt_, col)))
             : std::string();
  }
  std::int64_t integer(int col) const { return sqlite3_column_int64(stmt_, col); }

 private:
  [[noreturn]] void fail() const {
    throw std::runtime_error(std::string("SQLite: ") + sqlite3_errmsg(db_));
  }

  sqlite3* db_;
  sqlite3_stmt* stmt_ = nullptr;
};

// Rolls back what a failed write began, so the connection stays usable.
class WriteTransaction {
 public:
  // When BEGIN fails the constructor throws and the destructor does not run, so no ROLLBACK is
  // sent for a transaction that never began.
  explicit WriteTransaction(sqlite3* db) : db_(db) { Statement(db, "BEGIN IMMEDIATE").step(); }
  ~WriteTransaction() {
    if (!done_) sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
  }
  WriteTransaction(const WriteTransaction&) = delete;
  WriteTransaction& operator=(const WriteTransaction&) = delete;
  void commit() {
    Statement(db_, "COMMIT").step();
    // Set only once COMMIT has succeeded: if it throws, the destructor still rolls back.
    done_ = true;
  }

 private:
  sqlite3* db_;
  bool done_ = false;
};

// SQLite takes $1 to $5 as names and numbers them by first appearance, so they must appear in this
// order to match the bind calls. With 7 as the highest seq, a new or raised entry gets 8. An equal
// or lower total fails the last WHERE, and the old row keeps its seq.
const char* const kRecord =
    "INSERT INTO rank_entry (nome, email_hash, numero_hash, pontos, seq, recorded_at)"
    " VALUES ($1, $2, $3, $4, (SELECT coalesce(max(seq), 0) + 1 FROM rank_entry), $5)"
    " ON CONFLICT (nome, email_hash) DO UPDATE SET numero_hash = excluded.numero_hash,"
    " pontos = excluded.pontos, seq = excluded.seq, recorded_at = excluded.recorded_at"
    " WHERE excluded.pontos > rank_entry.pontos";

}  // namespace

SqliteStore::SqliteStore(const std::string& path) : path_(path) {
  makeDirectoriesFor(path);
  int rc =
      sqlite3_open_v2(path.c_str(), &db_,
                      SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
  if (rc != SQLITE_OK) {
    // A failed open usually still yields a connection, which holds the message and has to be
    // closed; without one, the result code gives the text.
    std::string why = db_ ? sqlite3_errmsg(db_) : sqlite3_errstr(rc);
    sqlite3_close(db_);
    db_ = nullptr;
    throw std::runtime_error("cannot open " + path + ": " + why);
  }
  // Another connection (a second thread, or --remove run beside the service) may hold
  // the write lock for a moment; waiting beats failing.
  sqlite3_busy_timeout(db_, 5000);
  try {
    Statement wal(db_, "PRAGMA journal_mode=WAL");
    if (!wal.step() || wal.text(0) != "wal") {
      throw std::runtime_error("SQLite: " + path + " cannot be switched to WAL mode");
    }
    // FULL syncs the WAL at every commit: an acknowledged entry survives a power cut too.
    exec("PRAGMA synchronous=FULL");
  } catch (...) {
    sqlite3_close(db_);
    throw;
  }
}

SqliteStore::~SqliteStore() {
  sqlite3_close(db_);
}

void SqliteStore::exec(const char* sql) {
  char* error = nullptr;
  if (sqlite3_exec(db_, sql, nullptr, nullptr, &error) != SQLITE_OK) {
    std::string why = error ? error : "unknown error";
    sqlite3_free(error);
    throw std::runtime_error("SQLite: " + why);
  }
}

// Everything happens under one write lock: of two instances starting together, the second waits,
// finds the first one's key check and returns that instead of its own.
std::string SqliteStore::prepare(const std::string& keyCheck) {
  WriteTransaction tx(db_);
  for (int i = 0; i < schema::kCreateCount; ++i) Statement(db_, schema::kCreate[i]).step();
  Statement(db_,
            "INSERT INTO rank_meta (name, value) VALUES ('key_check', $1)"
            " ON CONFLICT (name) DO NOTHING")
      .bind(1, keyCheck)
      .step();
  Statement read(db_, "SELECT value FROM rank_meta WHERE name = 'key_check'");
  std::string stored = read.step() ? read.text(0) : std::string();
  tx.commit();
  return stored;
}

// Other connections see a change through PRAGMA data_version: nothing to announce.
RecordOutcome SqliteStore::record(const StoredEntry& entry, bool) {
  // BEGIN IMMEDIATE takes the write lock first, so the look-up and the upsert see
  // the same state and the next seq is taken by one writer at a time.
  WriteTransaction tx(db_);
  Statement before(db_, "SELECT pontos FROM rank_entry WHERE nome = $1 AND email_hash = $2");
  before.bind(1, entry.nome).bind(2, entry.emailHash);
  // Read before the upsert, because a new row and a raised one both count as one change
  // afterwards. A total of 50 over a stored 40 gives Raised; 40 over 40 changes no row and gives
  // KeptHigher.
  bool existed = before.step();
  Statement upsert(db_, kRecord);
  upsert.bind(1, entry.nome)
      .bind(2, entry.emailHash)
      .bind(3, entry.numeroHash)
      .bind(4, static_cast<std::int64_t>(entry.pontos))
      .bind(5, utcNow());
  upsert.step();
  bool changed = sqlite3_changes(db_) > 0;
  tx.commit();
  if (!changed) return RecordOutcome::KeptHigher;
  return existed ? RecordOutcome::Raised : RecordOutcome::Added;
}

std::vector<RankRow> SqliteStore::top(int limit) {
  Statement query(db_, limit > 0 ? schema::kTopLimited : schema::kTop);
  if (limit > 0) query.bind(1, static_cast<std::int64_t>(limit));
  std::vector<RankRow> rows;
  while (query.step()) rows.push_back({query.text(0), static_cast<int>(query.integer(1))});
  return rows;
}

int SqliteStore::remove(const std::string& nome) {
  WriteTransaction tx(db_);
  // Players with different e-mail hashes can share a name, so one call may remove several rows.
  Statement(db_, "DELETE FROM rank_entry WHERE nome = $1").bind(1, nome).step();
  int removed = sqlite3_changes(db_);
  tx.commit();
  return removed;
}

std::int64_t SqliteStore::dataVersion() {
  Statement query(db_, "PRAGMA data_version");
  return query.step() ? query.integer(0) : -1;
}

bool SqliteStore::waitForChange(std::chrono::milliseconds timeout) {
  // -1 means no version seen yet: the first call takes its baseline here, so earlier changes go
  // unreported. The version moves only for commits by other connections, and the sleep always
  // lasts the full timeout.
  if (seenVersion_ < 0) seenVersion_ = dataVersion();
  std::this_thread::sleep_for(timeout);
  std::int64_t now = dataVersion();
  bool changed = now != seenVersion_;
  seenVersion_ = now;
  return changed;
}

}  // namespace rank

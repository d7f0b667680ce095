#include "platform/store/LocalStore.h"

#include <fcntl.h>
#include <pwd.h>
#include <sqlite3.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <optional>
#include <set>
#include <system_error>
#include <vector>

#include "platform/core/Log.h"
#include "platform/store/ValueJson.h"

namespace platform {
namespace fs = std::filesystem;

namespace {

// A damaged database and its side files are gathered here before the folder gets
// its dated name; a start that finds it finishes the move.
constexpr int kSchemaVersion = 2;
constexpr int kBusyTimeoutMs = 3000;

// Store names and keys are kept as blobs, byte for byte: any name the game makes up
// is its own row value and compares exactly. Values are JSON text. The sequence
// number keeps the order of a store's keys. A list is kept in parts of up to
// kPartItems elements each, so that a save rewrites only the parts that changed
// (the player records are one long list). `entry` shows every value whole, as
// earlier versions kept them, for anyone who reads the file with sqlite3, and
// a value mended there is kept whole; this program reads the parts in order
// itself.
constexpr std::size_t kPartItems = 32;
constexpr const char* kValuesTable = R"sql(
CREATE TABLE IF NOT EXISTS entry_value (
  store BLOB NOT NULL,
  seq INTEGER NOT NULL,
  key BLOB NOT NULL,
  value TEXT,
  PRIMARY KEY (store, seq)
) WITHOUT ROWID;
)sql";
constexpr const char* kSchema = R"sql(
CREATE TABLE IF NOT EXISTS list_part (
  store BLOB NOT NULL,
  key BLOB NOT NULL,
  part INTEGER NOT NULL,
  items TEXT NOT NULL,
  PRIMARY KEY (store, key, part)
) WITHOUT ROWID;
CREATE VIEW IF NOT EXISTS entry (store, seq, key, value) AS
  SELECT v.store, v.seq, v.key,
    coalesce(v.value, '[' || coalesce((SELECT group_concat(p.items, ',') FROM list_part p
                                       WHERE p.store = v.store AND p.key = v.key), '') || ']')
  FROM entry_value v;
CREATE TRIGGER IF NOT EXISTS entry_edit INSTEAD OF UPDATE ON entry BEGIN
  UPDATE entry_value SET value = NEW.value WHERE store = OLD.store AND seq = OLD.seq;
  DELETE FROM list_part WHERE store = OLD.store AND key = OLD.key;
END;
CREATE TABLE IF NOT EXISTS quarantine (
  id INTEGER PRIMARY KEY,
  store BLOB NOT NULL,
  seq INTEGER NOT NULL,
  key BLOB,
  value ANY,
  moved_at TEXT NOT NULL,
  reason TEXT NOT NULL
);
)sql";
// The first version kept each value whole in a table `entry`: it becomes the
// values' table, lists still whole in it until their store is next saved.
constexpr const char* kFromVersion1 = R"sql(
INSERT INTO entry_value (store, seq, key, value) SELECT store, seq, key, value FROM entry;
DROP TABLE entry;
)sql";

// The first version's table, read as it is when the file cannot be written.
constexpr const char* kLoadVersion1Sql =
    "SELECT key, value, seq FROM entry WHERE store = ?1 ORDER BY seq";
constexpr const char* kLoadSql =
    "SELECT key, value, seq FROM entry_value WHERE store = ?1 ORDER BY seq";
constexpr const char* kLoadPartsSql =
    "SELECT items, part FROM list_part WHERE store = ?1 AND key = ?2 ORDER BY part";
constexpr const char* kDeleteValuesSql = "DELETE FROM entry_value WHERE store = ?1";
constexpr const char* kDeletePartsSql = "DELETE FROM list_part WHERE store = ?1";
constexpr const char* kInsertSql =
    "INSERT OR REPLACE INTO entry_value (store, seq, key, value) VALUES (?1, ?2, ?3, ?4)";
constexpr const char* kInsertPartSql =
    "INSERT OR REPLACE INTO list_part (store, key, part, items) VALUES (?1, ?2, ?3, ?4)";
constexpr const char* kTrimPartsSql =
    "DELETE FROM list_part WHERE store = ?1 AND key = ?2 AND part >= ?3";
constexpr const char* kQuarantineSql =
    "INSERT INTO quarantine (store, seq, key, value, moved_at, reason) "
    "SELECT store, seq, key, value, ?2, ?3 FROM entry WHERE store = ?1 ORDER BY seq";

LocalStore::FileStepHook gFileStepHook = nullptr;

bool isDamage(int rc) {
  int primary = rc & 0xff;
  return primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT;
}

// Failures after which the connection is not trusted for the next save: it is
// closed and the next save opens the database afresh. A full disk or another
// process holding the lock leaves it as it is.
bool breaksConnection(int rc) {
  int primary = rc & 0xff;
  return primary != SQLITE_OK && primary != SQLITE_FULL && primary != SQLITE_BUSY &&
         primary != SQLITE_LOCKED && primary != SQLITE_NOMEM && primary != SQLITE_TOOBIG;
}

std::string twoDigits(int n) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%02d", n);
  return buf;
}

// 20261223-061500: sorts by time and is safe in a file name.
std::string compactTime(const LocalTime& t) {
  return std::to_string(t.year) + twoDigits(t.month) + twoDigits(t.day) + "-" + twoDigits(t.hour) +
         twoDigits(t.minute) + twoDigits(t.second);
}

std::string readableTime(const LocalTime& t) {
  return std::to_string(t.year) + "-" + twoDigits(t.month) + "-" + twoDigits(t.day) + " " +
         twoDigits(t.hour) + ":" + twoDigits(t.minute) + ":" + twoDigits(t.second);
}

// One of the store's own steps on the file system, which a test may fail or stop.
template <class Action>
bool fileStep(std::string_view step, std::error_code& ec, Action&& action) {
  ec.clear();
  if (gFileStepHook) {
    if (int err = gFileStepHook(step)) {
      ec = std::error_code(err, std::generic_category());
      return false;
    }
  }
  action(ec);
  return !ec;
}

void syncDirectory(const fs::path& dir, std::error_code& ec) {
  int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) {
    ec = std::error_code(errno, std::generic_category());
    return;
  }
  if (::fsync(fd) != 0) ec = std::error_code(errno, std::generic_category());
  ::close(fd);
}

std::uintmax_t sizeOrZero(const fs::path& path) {
  std::error_code ec;
  std::uintmax_t size = fs::file_size(path, ec);
  return ec ? 0 : size;
}

// A file: URI naming the path, every byte outside the plainest ones escaped so
// that none is read as part of the URI's syntax.
std::string fileUri(const fs::path& path, const char* query) {
  std::string uri = "file:";
  for (unsigned char c : path.string()) {
    bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                 c == '/' || c == '-' || c == '.' || c == '_' || c == '~';
    if (plain) {
      uri += static_cast<char>(c);
    } else {
      char esc[4];
      std::snprintf(esc, sizeof esc, "%%%02X", c);
      uri += esc;
    }
  }
  if (*query) uri += std::string("?") + query;
  return uri;
}

void bindBytes(sqlite3_stmt* stmt, int index, std::string_view bytes) {
  // A null pointer would bind SQL NULL, so the empty name gets an empty blob.
  if (bytes.empty())
    sqlite3_bind_zeroblob(stmt, index, 0);
  else
    sqlite3_bind_blob(stmt, index, bytes.data(), static_cast<int>(bytes.size()), SQLITE_STATIC);
}

std::string columnBytes(sqlite3_stmt* stmt, int column) {
  const void* data = sqlite3_column_blob(stmt, column);
  int size = sqlite3_column_bytes(stmt, column);
  if (!data || size <= 0) return {};
  return std::string(static_cast<const char*>(data), static_cast<std::size_t>(size));
}

class Statement {
 public:
  Statement() = default;
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;
  ~Statement() { sqlite3_finalize(stmt_); }

  int prepare(sqlite3* db, const char* sql) {
    finalize();
    return sqlite3_prepare_v3(db, sql, -1, SQLITE_PREPARE_PERSISTENT, &stmt_, nullptr);
  }
  void finalize() {
    sqlite3_finalize(stmt_);
    stmt_ = nullptr;
  }
  sqlite3_stmt* get() const { return stmt_; }

 private:
  sqlite3_stmt* stmt_ = nullptr;
};

// Leaves a reused statement ready for its next use, and never holding a read open.
class ResetOnExit {
 public:
  explicit ResetOnExit(sqlite3_stmt* stmt) : stmt_(stmt) {}
  ResetOnExit(const ResetOnExit&) = delete;
  ResetOnExit& operator=(const ResetOnExit&) = delete;
  ~ResetOnExit() {
    sqlite3_reset(stmt_);
    sqlite3_clear_bindings(stmt_);
  }

 private:
  sqlite3_stmt* stmt_;
};

bool exec(sqlite3* db, const char* sql) {
  return sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
}

// Runs a one-row pragma and gives its first column; rc is the step's result.
std::string pragma(sqlite3* db, const char* sql, int& rc) {
  Statement stmt;
  rc = stmt.prepare(db, sql);
  if (rc != SQLITE_OK) return {};
  rc = sqlite3_step(stmt.get());
  if (rc != SQLITE_ROW) return {};
  rc = SQLITE_OK;
  const unsigned char* text = sqlite3_column_text(stmt.get(), 0);
  return text ? reinterpret_cast<const char*>(text) : "";
}

// A connection that never writes: closing it folds nothing into the database.
void closeWithoutWriting(sqlite3* db) {
  if (!db) return;
  sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
  sqlite3_close_v2(db);
}

struct RowsRead {
  Record values;
  std::string trouble;   // empty when every row was read and decoded
  bool damaged = false;  // a value that does not decode, or pages SQLite calls damaged
  // Laid out as this program writes it (rows numbered from 0, every list in
  // full parts numbered from 0), so that a save may rewrite only what changed.
  // A value mended by hand, or kept whole by the first version, is not.
  bool asWritten = true;
};

std::size_t partCount(const List& list) {
  return (list.size() + kPartItems - 1) / kPartItems;
}

// A list kept in parts, whole again: its elements' runs joined into one array.
// `count` is how many parts there are, or 0 when they are not numbered 0, 1, 2…
std::optional<std::string> partsOf(sqlite3_stmt* parts, std::string_view name, std::string_view key,
                                   std::size_t& count, int& rc) {
  ResetOnExit reset(parts);
  bindBytes(parts, 1, name);
  bindBytes(parts, 2, key);
  std::string text = "[";
  bool first = true;
  bool inOrder = true;
  count = 0;
  while ((rc = sqlite3_step(parts)) == SQLITE_ROW) {
    inOrder = inOrder && sqlite3_column_int64(parts, 1) == static_cast<std::int64_t>(count);
    ++count;
    auto items = reinterpret_cast<const char*>(sqlite3_column_text(parts, 0));
    int size = sqlite3_column_bytes(parts, 0);
    if (!first) text += ',';
    first = false;
    text.append(items ? items : "", static_cast<std::size_t>(size));
  }
  if (rc != SQLITE_DONE) return std::nullopt;
  rc = SQLITE_OK;
  if (!inOrder) count = 0;
  return text + "]";
}

// `parts` is null for a file of the first version, which kept every value whole.
RowsRead readRows(sqlite3* db, sqlite3_stmt* load, sqlite3_stmt* parts, std::string_view name) {
  RowsRead out;
  ResetOnExit reset(load);
  bindBytes(load, 1, name);
  int rc;
  std::int64_t row = 0;
  out.asWritten = parts != nullptr;
  while ((rc = sqlite3_step(load)) == SQLITE_ROW) {
    std::string key = columnBytes(load, 0);
    std::optional<Value> value;
    out.asWritten = out.asWritten && sqlite3_column_int64(load, 2) == row++;
    if (sqlite3_column_type(load, 1) != SQLITE_NULL) {
      auto text = reinterpret_cast<const char*>(sqlite3_column_text(load, 1));
      int size = sqlite3_column_bytes(load, 1);
      value = decodeValue(std::string_view(text ? text : "", static_cast<std::size_t>(size)));
      // A list kept whole: a save in parts would not reach it.
      if (value && value->isList()) out.asWritten = false;
    } else if (parts) {
      int partsRc = SQLITE_OK;
      std::size_t count = 0;
      std::optional<std::string> text = partsOf(parts, name, key, count, partsRc);
      if (!text) {
        out.trouble = std::string("cannot be read: ") + sqlite3_errmsg(db);
        out.damaged = isDamage(sqlite3_extended_errcode(db));
        return out;
      }
      value = decodeValue(*text);
      if (value && count != partCount(value->asList())) out.asWritten = false;
    }
    if (!value) {
      out.trouble = "the value under key '" + key + "' does not decode";
      out.damaged = true;
      return out;
    }
    out.values.append(std::move(key), std::move(*value));  // the table holds each key once
  }
  if (rc != SQLITE_DONE) {
    out.trouble = std::string("cannot be read: ") + sqlite3_errmsg(db);
    out.damaged = isDamage(sqlite3_extended_errcode(db));
  }
  return out;
}

enum class OpenOutcome { Ready, Damaged, Unusable };

// How a store is read while the database cannot be opened for writing, in the
// order they are tried. Exclusive locking keeps the shared-memory index in the
// process, so it reads on a full disk; read-only reads a folder that cannot be
// written when the log's side files are there; immutable reads one where they
// are not, without the log.
enum class ReadMode { Exclusive, ReadOnly, Immutable };

}  // namespace

struct LocalStore::Impl {
  Impl(const Clock& c, fs::path dir, std::string file)
      : clock(c), dataDir(std::move(dir)), fileName(std::move(file)) {
    databasePath = dataDir / fileName;
    logPath = databasePath.string() + "-wal";
  }
  ~Impl() { close(/*checkpoint=*/true); }

  const Clock& clock;
  fs::path dataDir;
  std::string fileName;
  fs::path databasePath;
  fs::path logPath;
  // The read-write connection, or null while the database cannot be written.
  sqlite3* db = nullptr;
  Statement load, parts, eraseValues, eraseParts, insert, insertPart, trimParts, quarantine,
      dataVersion;
  // Why the database cannot be written, as last logged; empty once it can.
  std::string trouble;
  // The database file was created by this run: its folder (and that folder's,
  // when this run made it) is synced after the first commit.
  bool syncFolder = false;
  bool madeDataDir = false;
  // Stores whose content on disk is still to be moved aside (the move failed), by
  // name, with the reason. The next flush of that store does it first.
  std::map<std::string, std::string, std::less<>> pendingAside;
  // Stores not read for certain while the database could not be written: what was
  // read, or nothing. Their next write keeps aside whatever else is on disk.
  std::map<std::string, std::optional<Record>, std::less<>> uncertain;
  // Stores whose content on disk is what this connection last read or wrote
  // of them, by name, with the connection's data_version then: only they may
  // be written in part, while no other connection has committed since.
  std::map<std::string, std::int64_t, std::less<>> inStep;

  std::string error() const { return db ? sqlite3_errmsg(db) : "no database"; }

  void forgetUncertain(std::string_view name) {
    if (auto it = uncertain.find(name); it != uncertain.end()) uncertain.erase(it);
  }

  void forgetInStep(std::string_view name) {
    if (auto it = inStep.find(name); it != inStep.end()) inStep.erase(it);
  }

  // Moves only when another connection commits: this one's own commits leave it.
  std::optional<std::int64_t> currentDataVersion() {
    sqlite3_stmt* v = dataVersion.get();
    ResetOnExit reset(v);
    if (sqlite3_step(v) != SQLITE_ROW) return std::nullopt;
    return sqlite3_column_int64(v, 0);
  }

  void close(bool checkpoint) {
    for (Statement* stmt : {&load, &parts, &eraseValues, &eraseParts, &insert, &insertPart,
                            &trimParts, &quarantine, &dataVersion})
      stmt->finalize();
    inStep.clear();
    if (!db) return;
    // A damaged file is kept as found, its write-ahead log beside it.
    if (!checkpoint) sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    sqlite3_close_v2(db);
    db = nullptr;
  }

  bool exec(const char* sql) { return platform::exec(db, sql); }

  void rollbackIfOpen() {
    // Some failures (a full disk among them) already roll the whole transaction back.
    if (db && !sqlite3_get_autocommit(db)) exec("ROLLBACK");
  }

  OpenOutcome openDatabase(std::string& why) {
    std::error_code ec;
    bool existed = fs::exists(databasePath, ec);
    int rc = sqlite3_open_v2(databasePath.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE,
                             nullptr);
    if (rc != SQLITE_OK) {
      why = error();
      return isDamage(rc) ? OpenOutcome::Damaged : OpenOutcome::Unusable;
    }
    sqlite3_extended_result_codes(db, 1);
    sqlite3_busy_timeout(db, kBusyTimeoutMs);

    std::string check = pragma(db, "PRAGMA quick_check", rc);
    if (rc != SQLITE_OK) {
      why = error();
      return isDamage(rc) ? OpenOutcome::Damaged : OpenOutcome::Unusable;
    }
    if (check != "ok") {
      why = "quick_check: " + check;
      return OpenOutcome::Damaged;
    }

    std::string version = pragma(db, "PRAGMA user_version", rc);
    if (rc != SQLITE_OK) {
      why = error();
      return isDamage(rc) ? OpenOutcome::Damaged : OpenOutcome::Unusable;
    }
    int userVersion = std::atoi(version.c_str());
    if (userVersion > kSchemaVersion) {
      // Written by a newer game: left untouched for it.
      why = "schema version " + version + " is newer than " + std::to_string(kSchemaVersion);
      return OpenOutcome::Unusable;
    }

    std::string mode = pragma(db, "PRAGMA journal_mode=WAL", rc);
    if (rc != SQLITE_OK) {
      why = error();
      return isDamage(rc) ? OpenOutcome::Damaged : OpenOutcome::Unusable;
    }
    // Without a write-ahead log the rollback journal still keeps each write whole.
    if (mode != "wal") logWarn("local store: journal mode is '", mode, "', not wal");
    // Each save folds the log in and empties it; should that ever be put off, the
    // log is cut back when it starts over.
    if (!exec("PRAGMA synchronous=FULL") || !exec("PRAGMA journal_size_limit=0")) {
      why = error();
      return OpenOutcome::Unusable;
    }

    if (userVersion < kSchemaVersion) {
      // A file of the first version is brought to this one in the same step:
      // on a disk that cannot take it, it stays as it was, and is read as it is.
      std::string setVersion = "PRAGMA user_version=" + std::to_string(kSchemaVersion);
      bool made = exec("BEGIN IMMEDIATE") && exec(kValuesTable) &&
                  (userVersion != 1 || exec(kFromVersion1)) && exec(kSchema) &&
                  exec(setVersion.c_str()) && exec("COMMIT");
      if (!made) {
        rc = sqlite3_extended_errcode(db);
        why = error();
        rollbackIfOpen();
        return isDamage(rc) ? OpenOutcome::Damaged : OpenOutcome::Unusable;
      }
    }

    // Tables of another shape under our names fail here.
    for (auto [stmt, sql] :
         {std::pair{&load, kLoadSql}, std::pair{&parts, kLoadPartsSql},
          std::pair{&eraseValues, kDeleteValuesSql}, std::pair{&eraseParts, kDeletePartsSql},
          std::pair{&insert, kInsertSql}, std::pair{&insertPart, kInsertPartSql},
          std::pair{&trimParts, kTrimPartsSql}, std::pair{&quarantine, kQuarantineSql},
          std::pair{&dataVersion, "PRAGMA data_version"}}) {
      rc = stmt->prepare(db, sql);
      if (rc != SQLITE_OK) {
        why = error();
        return (rc & 0xff) == SQLITE_ERROR || isDamage(rc) ? OpenOutcome::Damaged
                                                           : OpenOutcome::Unusable;
      }
    }
    if (!existed) syncFolder = true;
    return OpenOutcome::Ready;
  }

  // Moves the database and whichever side files it has into one dated folder. The
  // files are gathered in a folder with a working name, side files first, and only
  // then is the folder given its dated name, so that a log never stays behind
  // beside the live name without its database. Inside the folder the files keep
  // their names, so SQLite still pairs them.
  bool moveFilesAside(fs::path& aside, std::string& why) {
    const fs::path moving = dataDir / (fileName + ".moving-aside");
    std::error_code ec;
    auto failed = [&](std::string_view what) {
      why = std::string(what) + ": " + ec.message();
      logWarn("local store: cannot move the damaged database ", databasePath, " aside (", why, ")");
      return false;
    };
    if (!fs::is_directory(moving, ec) &&
        !fileStep("create aside folder", ec, [&](auto& e) { fs::create_directory(moving, e); }))
      return failed("cannot create " + moving.string());
    for (const char* suffix : {"-wal", "-shm", "-journal", ""}) {
      const std::string file = fileName + suffix;
      if (!fs::exists(dataDir / file, ec)) continue;
      if (!fileStep("move " + file, ec,
                    [&](auto& e) { fs::rename(dataDir / file, moving / file, e); }))
        return failed("cannot move " + file);
    }
    if (!fileStep("sync aside folder", ec, [&](auto& e) { syncDirectory(moving, e); }))
      return failed("cannot sync " + moving.string());
    const std::string base = databasePath.string() + ".damaged-" + compactTime(clock.localTime());
    aside = base;
    for (int n = 2; fs::exists(aside, ec); ++n) aside = base + "-" + std::to_string(n);
    if (!fileStep("name aside folder", ec, [&](auto& e) { fs::rename(moving, aside, e); }))
      return failed("cannot rename " + moving.string());
    if (!fileStep("sync data directory", ec, [&](auto& e) { syncDirectory(dataDir, e); }))
      logWarn("local store: cannot sync ", dataDir,
              " after moving a damaged database aside: ", ec.message());
    return true;
  }

  // A log with no database beside it would be thrown away by the next open.
  bool orphanLog() const { return sizeOrZero(databasePath) == 0 && sizeOrZero(logPath) > 0; }

  // The data directory exists and no file of the database is out of place.
  bool prepareFiles(std::string& why) {
    std::error_code ec;
    if (!fs::is_directory(dataDir, ec)) {
      bool made = fileStep("create data directory", ec,
                           [&](auto& e) { fs::create_directories(dataDir, e); });
      if (!made || !fs::is_directory(dataDir, ec)) {
        why = "no usable data directory " + dataDir.string() + (ec ? ": " + ec.message() : "");
        return false;
      }
      madeDataDir = true;
    }
    fs::path aside;
    if (fs::is_directory(dataDir / (fileName + ".moving-aside"), ec)) {
      if (!moveFilesAside(aside, why)) return false;
      logWarn("local store: a move of a damaged database aside was cut short; finished, in ",
              aside);
    } else if (orphanLog()) {
      if (!moveFilesAside(aside, why)) return false;
      logWarn("local store: a write-ahead log without its database was kept aside, in ", aside);
    }
    return true;
  }

  // Opens the database for writing unless it is open already. Tried again at each
  // save and at each first read while it fails; each new reason is logged once.
  bool connect() {
    if (db) return true;
    std::string why;
    OpenOutcome outcome = prepareFiles(why) ? openDatabase(why) : OpenOutcome::Unusable;
    if (outcome == OpenOutcome::Damaged) {
      close(/*checkpoint=*/false);
      fs::path aside;
      std::string moveWhy;
      if (moveFilesAside(aside, moveWhy)) {
        logWarn("local store: damaged database (", why, ") moved aside to ", aside,
                "; starting a new one");
        outcome = openDatabase(why);
      } else {
        why = "damaged (" + why + ") and not moved aside: " + moveWhy;
        outcome = OpenOutcome::Unusable;
      }
    }
    if (outcome != OpenOutcome::Ready) {
      close(/*checkpoint=*/false);
      if (why != trouble)
        logWarn("local store: cannot write to ", databasePath, " (", why,
                "); what is on disk is still read, and every save tries again");
      trouble = why;
      return false;
    }
    if (!trouble.empty()) logInfo("local store: ", databasePath, " can be written again");
    trouble.clear();
    return true;
  }

  // Reads one store through a connection of its own that writes nothing, closed
  // at once so that it holds no lock. Nothing when it cannot read at all.
  std::optional<RowsRead> readDetached(ReadMode mode, std::string_view name, std::string& why) {
    const char* query = mode == ReadMode::Immutable ? "immutable=1" : "";
    int flags = SQLITE_OPEN_URI |
                (mode == ReadMode::Exclusive ? SQLITE_OPEN_READWRITE : SQLITE_OPEN_READONLY);
    sqlite3* conn = nullptr;
    int rc = sqlite3_open_v2(fileUri(databasePath, query).c_str(), &conn, flags, nullptr);
    struct Closer {
      sqlite3* c;
      ~Closer() { closeWithoutWriting(c); }
    } closer{conn};
    if (rc != SQLITE_OK) {
      why = conn ? sqlite3_errmsg(conn) : sqlite3_errstr(rc);
      return std::nullopt;
    }
    sqlite3_extended_result_codes(conn, 1);
    sqlite3_busy_timeout(conn, kBusyTimeoutMs);
    if (mode == ReadMode::Exclusive && !platform::exec(conn, "PRAGMA locking_mode=EXCLUSIVE")) {
      why = sqlite3_errmsg(conn);
      return std::nullopt;
    }
    platform::exec(conn, "PRAGMA query_only=1");
    std::string check = pragma(conn, "PRAGMA quick_check", rc);
    if (rc != SQLITE_OK || check != "ok") {
      why = rc != SQLITE_OK ? sqlite3_errmsg(conn) : "quick_check: " + check;
      return std::nullopt;
    }
    int userVersion = std::atoi(pragma(conn, "PRAGMA user_version", rc).c_str());
    if (rc != SQLITE_OK || userVersion > kSchemaVersion) {
      why = rc != SQLITE_OK ? sqlite3_errmsg(conn) : "written by a newer game";
      return std::nullopt;
    }
    if (userVersion == 0) return RowsRead{};  // nothing was ever stored
    Statement stmt, partsStmt;
    bool first = userVersion == 1;
    if (stmt.prepare(conn, first ? kLoadVersion1Sql : kLoadSql) != SQLITE_OK ||
        (!first && partsStmt.prepare(conn, kLoadPartsSql) != SQLITE_OK)) {
      why = sqlite3_errmsg(conn);
      return std::nullopt;
    }
    return readRows(conn, stmt.get(), first ? nullptr : partsStmt.get(), name);
  }

  // The store as it is on disk while the database cannot be opened for writing.
  Record readWithoutWriting(std::string_view name, bool again, bool& unreadable) {
    std::error_code ec;
    std::string why;
    if (fs::is_directory(dataDir / (fileName + ".moving-aside"), ec)) {
      why = "a damaged database is being moved aside";
    } else if (sizeOrZero(databasePath) == 0) {
      if (sizeOrZero(logPath) == 0) {
        forgetUncertain(name);
        return {};  // nothing is stored
      }
      why = "a write-ahead log without its database";
    } else {
      for (ReadMode mode : {ReadMode::Exclusive, ReadMode::ReadOnly, ReadMode::Immutable}) {
        std::optional<RowsRead> rows = readDetached(mode, name, why);
        if (!rows) continue;
        if (!rows->trouble.empty()) {
          // Kept aside by the first write that can reach the disk.
          why = rows->trouble;
          break;
        }
        if (mode == ReadMode::Immutable && sizeOrZero(logPath) > 0) {
          log(again ? LogLevel::Debug : LogLevel::Warn, "local store: store '", name,
              "' read without its write-ahead log, which cannot be opened; what is on disk is "
              "kept");
          uncertain[std::string(name)] = rows->values;
        } else {
          forgetUncertain(name);
        }
        return std::move(rows->values);
      }
    }
    log(again ? LogLevel::Debug : LogLevel::Warn, "local store: store '", name,
        "' cannot be read (", why, "); it opens empty, and what is on disk is kept");
    uncertain[std::string(name)] = std::nullopt;
    unreadable = true;
    return {};
  }

  // `asOnDisk` tells that what was read is what the disk holds for as long as
  // no other connection commits: the first save may then write only changes.
  Record read(std::string_view name, bool again, bool& unreadable, bool& asOnDisk) {
    unreadable = false;
    asOnDisk = false;
    forgetInStep(name);
    if (!connect()) return readWithoutWriting(name, again, unreadable);
    // The same version before and after: no other connection committed while
    // the rows were read.
    std::optional<std::int64_t> before = currentDataVersion();
    RowsRead rows = readRows(db, load.get(), parts.get(), name);
    if (rows.trouble.empty()) {
      forgetUncertain(name);
      std::optional<std::int64_t> after = currentDataVersion();
      if (rows.asWritten && before && after && *before == *after) {
        inStep[std::string(name)] = *after;
        asOnDisk = true;
      }
      return std::move(rows.values);
    }
    if (rows.damaged) {
      logWarn("local store: store '", name, "' ", rows.trouble, "; it opens empty");
      moveAside(name, rows.trouble);
      return {};
    }
    log(again ? LogLevel::Debug : LogLevel::Warn, "local store: store '", name, "' ", rows.trouble,
        "; it opens empty, and what is on disk is kept");
    uncertain[std::string(name)] = std::nullopt;
    unreadable = true;
    if (breaksConnection(sqlite3_extended_errcode(db))) close(/*checkpoint=*/false);
    return {};
  }

  // Copies what is stored under the name into quarantine and deletes it, inside the
  // caller's transaction.
  bool quarantineRows(std::string_view name, std::string_view reason) {
    std::string when = readableTime(clock.localTime());
    sqlite3_stmt* q = quarantine.get();
    {
      ResetOnExit reset(q);
      bindBytes(q, 1, name);
      sqlite3_bind_text(q, 2, when.data(), static_cast<int>(when.size()), SQLITE_STATIC);
      sqlite3_bind_text(q, 3, reason.data(), static_cast<int>(reason.size()), SQLITE_STATIC);
      if (sqlite3_step(q) != SQLITE_DONE) return false;
    }
    return deleteRows(name);
  }

  bool deleteRows(std::string_view name) {
    for (sqlite3_stmt* d : {eraseValues.get(), eraseParts.get()}) {
      ResetOnExit reset(d);
      bindBytes(d, 1, name);
      if (sqlite3_step(d) != SQLITE_DONE) return false;
    }
    return true;
  }

  // Inside the caller's transaction: what is on disk under a store that was not
  // read for certain is kept aside unless it is what was read.
  bool keepUnreadContentAside(std::string_view name, const std::optional<Record>& read) {
    RowsRead onDisk = readRows(db, load.get(), parts.get(), name);
    if (!onDisk.trouble.empty() && !onDisk.damaged) return false;
    bool same = onDisk.trouble.empty() && read && onDisk.values == *read;
    if (same || (onDisk.trouble.empty() && onDisk.values.empty())) return true;
    if (!quarantineRows(name, "on disk while the game could not read it")) return false;
    logWarn("local store: store '", name,
            "' held content this run could not read; it is kept in quarantine");
    return true;
  }

  bool moveAside(std::string_view name, std::string_view reason) {
    bool done =
        connect() && exec("BEGIN IMMEDIATE") && quarantineRows(name, reason) && exec("COMMIT");
    if (!done) {
      logWarn("local store: cannot move store '", name, "' aside: ", db ? error() : trouble);
      rollbackIfOpen();
      if (!pendingAside.contains(name))
        pendingAside.emplace(std::string(name), std::string(reason));
      return false;
    }
    logWarn("local store: store '", name, "' moved aside (", reason, ")");
    forgetInStep(name);
    if (auto it = pendingAside.find(name); it != pendingAside.end()) pendingAside.erase(it);
    forgetUncertain(name);
    return true;
  }

  // Folds the write-ahead log into the database and empties it, so that it never
  // holds more than the save in progress. It waits for nobody: a log another
  // connection is reading is folded at a later save.
  void foldLog() {
    sqlite3_busy_timeout(db, 0);
    int rc = sqlite3_wal_checkpoint_v2(db, nullptr, SQLITE_CHECKPOINT_TRUNCATE, nullptr, nullptr);
    sqlite3_busy_timeout(db, kBusyTimeoutMs);
    if (rc != SQLITE_OK && rc != SQLITE_BUSY)
      logWarn("local store: the write-ahead log could not be folded in (", error(),
              "); the save is on disk all the same, and the next save tries again");
  }

  // A database file new in this run reaches its folder for good only once the
  // folder is synced.
  bool syncNewFolder(std::string& why) {
    if (!syncFolder) return true;
    std::error_code ec;
    if (!fileStep("sync data directory", ec, [&](auto& e) { syncDirectory(dataDir, e); }) ||
        (madeDataDir && !fileStep("sync parent directory", ec,
                                  [&](auto& e) { syncDirectory(dataDir.parent_path(), e); }))) {
      why = "the data directory could not be synced: " + ec.message();
      return false;
    }
    syncFolder = false;
    return true;
  }

  bool insertValue(std::string_view name, std::int64_t seq, std::string_view key,
                   const std::string* json) {
    sqlite3_stmt* ins = insert.get();
    ResetOnExit reset(ins);
    bindBytes(ins, 1, name);
    sqlite3_bind_int64(ins, 2, seq);
    bindBytes(ins, 3, key);
    if (json)
      sqlite3_bind_text(ins, 4, json->data(), static_cast<int>(json->size()), SQLITE_STATIC);
    else
      sqlite3_bind_null(ins, 4);
    return sqlite3_step(ins) == SQLITE_DONE;
  }

  bool insertListPart(std::string_view name, std::string_view key, const List& list,
                      std::size_t part) {
    std::string items = encodeElements(list, part * kPartItems, (part + 1) * kPartItems, key);
    sqlite3_stmt* ins = insertPart.get();
    ResetOnExit reset(ins);
    bindBytes(ins, 1, name);
    bindBytes(ins, 2, key);
    sqlite3_bind_int64(ins, 3, static_cast<std::int64_t>(part));
    sqlite3_bind_text(ins, 4, items.data(), static_cast<int>(items.size()), SQLITE_STATIC);
    return sqlite3_step(ins) == SQLITE_DONE;
  }

  // Drops the parts of a list from `from` on.
  bool trimListParts(std::string_view name, std::string_view key, std::size_t from) {
    sqlite3_stmt* t = trimParts.get();
    ResetOnExit reset(t);
    bindBytes(t, 1, name);
    bindBytes(t, 2, key);
    sqlite3_bind_int64(t, 3, static_cast<std::int64_t>(from));
    return sqlite3_step(t) == SQLITE_DONE;
  }

  // A value whole: a list as its header row and every part of it.
  bool writeValue(std::string_view name, std::int64_t seq, std::string_view key,
                  const Value& value) {
    if (value.isList()) {
      const List& list = value.asList();
      if (!insertValue(name, seq, key, nullptr) || !trimListParts(name, key, 0)) return false;
      for (std::size_t p = 0; p < partCount(list); ++p)
        if (!insertListPart(name, key, list, p)) return false;
      return true;
    }
    std::string json = encodeValue(value, key);
    return insertValue(name, seq, key, &json) && trimListParts(name, key, 0);
  }

  // Only what changed since the store's last write through this connection.
  bool writeChanges(std::string_view name, const Record& values, const StoreChanges& changes) {
    std::int64_t seq = 0;
    for (auto it = values.begin(); it != values.end(); ++it, ++seq) {
      const std::string& key = it->first;
      if (changes.keys.contains(key)) {
        if (!writeValue(name, seq, key, it->second)) return false;
        continue;
      }
      auto dirty = changes.parts.find(key);
      if (dirty == changes.parts.end() || !it->second.isList()) continue;
      const List& list = it->second.asList();
      for (std::size_t p : dirty->second)
        if (p < partCount(list) && !insertListPart(name, key, list, p)) return false;
      if (!trimListParts(name, key, partCount(list))) return false;
    }
    return true;
  }

  bool write(std::string_view name, const Record& values, const StoreChanges& changes) {
    if (!connect()) {
      logWarn("local store: store '", name, "' not saved: ", trouble);
      return false;
    }
    std::string why;
    int failure = SQLITE_OK;
    auto fail = [&] {
      failure = sqlite3_extended_errcode(db);
      why = error();
    };
    auto pending = pendingAside.find(name);
    auto unsure = uncertain.find(name);
    bool onlyChanges =
        !changes.everything && pending == pendingAside.end() && unsure == uncertain.end();
    std::optional<std::int64_t> version;
    if (!exec("BEGIN IMMEDIATE")) {
      fail();
    } else {
      // Read under the write lock, so no other commit can come before this one.
      // Whatever this connection has not itself read or written since the last
      // commit of another (a database started afresh, say) may differ on disk
      // from what the store holds: that is written whole.
      version = currentDataVersion();
      auto step = inStep.find(name);
      onlyChanges = onlyChanges && version && step != inStep.end() && step->second == *version;
      if (pending != pendingAside.end() && !quarantineRows(name, pending->second)) fail();
      if (why.empty() && unsure != uncertain.end() && !keepUnreadContentAside(name, unsure->second))
        fail();
      if (onlyChanges) {
        if (why.empty() && !writeChanges(name, values, changes)) fail();
      } else {
        if (why.empty() && !deleteRows(name)) fail();
        std::int64_t seq = 0;
        for (auto it = values.begin(); why.empty() && it != values.end(); ++it)
          if (!writeValue(name, seq++, it->first, it->second)) fail();
      }
      if (why.empty() && !exec("COMMIT")) fail();
    }
    if (!why.empty()) {
      rollbackIfOpen();
      logWarn("local store: store '", name, "' not saved: ", why);
      if (breaksConnection(failure)) close(/*checkpoint=*/false);
      return false;
    }
    if (pending != pendingAside.end()) pendingAside.erase(pending);
    if (unsure != uncertain.end()) uncertain.erase(unsure);
    if (version)
      inStep[std::string(name)] = *version;
    else
      forgetInStep(name);
    foldLog();
    if (!syncNewFolder(why)) {
      logWarn("local store: store '", name, "' written, but ", why, "; the next save tries again");
      return false;
    }
    return true;
  }

  void start() { connect(); }
};

void NamedStore::changedElement(std::string_view key, std::size_t index) {
  if (changes_.everything || changes_.keys.contains(key)) return;
  auto it = changes_.parts.find(key);
  if (it == changes_.parts.end())
    it = changes_.parts.emplace(std::string(key), std::set<std::size_t>()).first;
  it->second.insert(index / kPartItems);
}

void NamedStore::set(std::string_view key, Value value) {
  changed_ = true;
  Value* old = values_.find(key);
  if (old && old->isList() && value.isList()) {
    setList(key, value.asList());
    return;
  }
  changes_.keys.emplace(key);
  values_.set(key, std::move(value));
}

void NamedStore::setList(std::string_view key, const List& list) {
  Value* old = values_.find(key);
  if (!old || !old->isList()) {
    set(key, Value(list));
    return;
  }
  changed_ = true;
  List& had = old->list();
  std::size_t common = std::min(had.size(), list.size());
  for (std::size_t i = 0; i < common; ++i) {
    if (had[i] == list[i]) continue;
    had[i] = list[i];
    changedElement(key, i);
  }
  for (std::size_t i = common; i < list.size(); ++i) {
    had.push_back(list[i]);
    changedElement(key, i);
  }
  if (list.size() < had.size()) {
    had.resize(list.size());
    // The part the list now ends in is written again; those after it go.
    if (list.empty())
      changes_.keys.emplace(key);
    else
      changedElement(key, list.size() - 1);
  }
}

bool NamedStore::erase(std::string_view key) {
  changed_ = true;
  // The keys after it move up: the store is written whole.
  changes_.everything = true;
  return values_.erase(key);
}

bool NamedStore::flush() {
  try {
    if (!owner_.impl_->write(name_, values_, changes_)) return false;
    changes_ = StoreChanges{false, {}, {}};
    return true;
  } catch (const std::exception& e) {
    owner_.impl_->rollbackIfOpen();
    logWarn("local store: store '", name_, "' not saved: ", e.what());
    return false;
  }
}

bool NamedStore::moveAside(std::string_view reason) {
  values_ = Record();
  changed_ = true;
  changes_ = StoreChanges{};
  try {
    return owner_.impl_->moveAside(name_, reason);
  } catch (const std::exception& e) {
    owner_.impl_->rollbackIfOpen();
    logWarn("local store: store '", name_, "' not moved aside: ", e.what());
    return false;
  }
}

std::unique_ptr<LocalStore> LocalStore::open(const fs::path& dataDir, const Clock& clock,
                                             std::string fileName) {
  auto impl = std::make_unique<Impl>(clock, dataDir, std::move(fileName));
  try {
    impl->start();
  } catch (const std::exception& e) {
    impl->close(/*checkpoint=*/false);
    logWarn("local store: cannot open ", impl->databasePath, " (", e.what(),
            "); every save tries again");
  }
  return std::unique_ptr<LocalStore>(new LocalStore(std::move(impl)));
}

LocalStore::LocalStore(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}

LocalStore::~LocalStore() = default;

void LocalStore::load(NamedStore& store, bool again) {
  try {
    bool unreadable = false;
    bool asOnDisk = false;
    Record values = impl_->read(store.name_, again, unreadable, asOnDisk);
    store.values_ = std::move(values);
    store.unread_ = unreadable;
    // Read as the disk holds it: the first flush writes only what changes from here.
    store.changes_ = StoreChanges{!asOnDisk, {}, {}};
  } catch (const std::exception& e) {
    store.unread_ = true;
    logWarn("local store: store '", store.name_, "' cannot be read: ", e.what(),
            "; it opens empty");
  }
}

NamedStore& LocalStore::store(std::string_view name) {
  if (auto it = stores_.find(name); it != stores_.end()) {
    NamedStore& found = *it->second;
    // Until the game changes it, a store that could not be read is read again.
    if (found.unread_ && !found.changed_) load(found, /*again=*/true);
    return found;
  }
  std::unique_ptr<NamedStore> created(new NamedStore(*this, std::string(name)));
  load(*created, /*again=*/false);
  NamedStore& result = *created;
  stores_.emplace(std::string(name), std::move(created));
  return result;
}

const fs::path& LocalStore::databasePath() const {
  return impl_->databasePath;
}

void LocalStore::limitPagesForTesting(int maxPages) {
  if (!impl_->db) return;
  std::string sql = "PRAGMA max_page_count=" + std::to_string(maxPages);
  impl_->exec(sql.c_str());
}

void LocalStore::setFileStepHookForTesting(FileStepHook hook) {
  gFileStepHook = hook;
}

fs::path defaultDataDir(const std::string& programName) {
  const char* xdg = std::getenv("XDG_DATA_HOME");
  if (xdg && *xdg && fs::path(xdg).is_absolute()) return fs::path(xdg) / programName;
  const char* home = std::getenv("HOME");
  if (home && *home) return fs::path(home) / ".local" / "share" / programName;
  // No HOME: the password database still knows where the player lives.
  std::vector<char> buf(16384);
  passwd entry{};
  passwd* found = nullptr;
  if (getpwuid_r(getuid(), &entry, buf.data(), buf.size(), &found) == 0 && found && found->pw_dir &&
      *found->pw_dir)
    return fs::path(found->pw_dir) / ".local" / "share" / programName;
  return {};
}

}  // namespace platform

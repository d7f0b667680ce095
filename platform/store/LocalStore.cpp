#include "platform/store/LocalStore.h"

#include <pwd.h>
#include <sqlite3.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <system_error>
#include <vector>

#include "platform/core/Log.h"
#include "platform/store/ValueJson.h"

namespace platform {
namespace fs = std::filesystem;

namespace {

constexpr const char* kDatabaseName = "golvix.sqlite3";
constexpr int kSchemaVersion = 1;
constexpr int kBusyTimeoutMs = 3000;

// Store names and keys are kept as blobs, byte for byte: any name the game makes up
// is its own row value and compares exactly. Values are JSON text. The sequence
// number keeps the order of a store's keys.
constexpr const char* kSchema = R"sql(
CREATE TABLE IF NOT EXISTS entry (
  store BLOB NOT NULL,
  seq INTEGER NOT NULL,
  key BLOB NOT NULL,
  value TEXT NOT NULL,
  PRIMARY KEY (store, seq)
) WITHOUT ROWID;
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

constexpr const char* kLoadSql = "SELECT key, value FROM entry WHERE store = ?1 ORDER BY seq";
constexpr const char* kDeleteSql = "DELETE FROM entry WHERE store = ?1";
constexpr const char* kInsertSql =
    "INSERT INTO entry (store, seq, key, value) VALUES (?1, ?2, ?3, ?4)";
constexpr const char* kQuarantineSql =
    "INSERT INTO quarantine (store, seq, key, value, moved_at, reason) "
    "SELECT store, seq, key, value, ?2, ?3 FROM entry WHERE store = ?1 ORDER BY seq";

bool isDamage(int rc) {
  int primary = rc & 0xff;
  return primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT;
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

enum class OpenOutcome { Ready, Damaged, Unusable };

}  // namespace

struct LocalStore::Impl {
  Impl(const Clock& c, fs::path dir) : clock(c), dataDir(std::move(dir)) {
    databasePath = dataDir / kDatabaseName;
  }
  ~Impl() { close(/*checkpoint=*/true); }

  const Clock& clock;
  fs::path dataDir;
  fs::path databasePath;
  sqlite3* db = nullptr;
  Statement load, erase, insert, quarantine;
  // Stores whose content on disk is still to be moved aside (the move failed), by
  // name, with the reason. The next flush of that store does it first.
  std::map<std::string, std::string, std::less<>> pendingAside;

  std::string error() const { return db ? sqlite3_errmsg(db) : "no database"; }

  void close(bool checkpoint) {
    for (Statement* stmt : {&load, &erase, &insert, &quarantine}) stmt->finalize();
    if (!db) return;
    // A damaged file is kept as found, its write-ahead log beside it.
    if (!checkpoint) sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    sqlite3_close_v2(db);
    db = nullptr;
  }

  bool exec(const char* sql) {
    return sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
  }

  void rollbackIfOpen() {
    // Some failures (a full disk among them) already roll the whole transaction back.
    if (db && !sqlite3_get_autocommit(db)) exec("ROLLBACK");
  }

  // Runs a one-row pragma and gives its first column; rc is the step's result.
  std::string pragma(const char* sql, int& rc) {
    Statement stmt;
    rc = stmt.prepare(db, sql);
    if (rc != SQLITE_OK) return {};
    rc = sqlite3_step(stmt.get());
    if (rc != SQLITE_ROW) return {};
    rc = SQLITE_OK;
    const unsigned char* text = sqlite3_column_text(stmt.get(), 0);
    return text ? reinterpret_cast<const char*>(text) : "";
  }

  OpenOutcome openDatabase(std::string& why) {
    int rc = sqlite3_open_v2(databasePath.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE,
                             nullptr);
    if (rc != SQLITE_OK) {
      why = error();
      return isDamage(rc) ? OpenOutcome::Damaged : OpenOutcome::Unusable;
    }
    sqlite3_extended_result_codes(db, 1);
    sqlite3_busy_timeout(db, kBusyTimeoutMs);

    std::string check = pragma("PRAGMA quick_check", rc);
    if (rc != SQLITE_OK) {
      why = error();
      return isDamage(rc) ? OpenOutcome::Damaged : OpenOutcome::Unusable;
    }
    if (check != "ok") {
      why = "quick_check: " + check;
      return OpenOutcome::Damaged;
    }

    std::string version = pragma("PRAGMA user_version", rc);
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

    std::string mode = pragma("PRAGMA journal_mode=WAL", rc);
    if (rc != SQLITE_OK) {
      why = error();
      return isDamage(rc) ? OpenOutcome::Damaged : OpenOutcome::Unusable;
    }
    // Without a write-ahead log the rollback journal still keeps each write whole.
    if (mode != "wal") logWarn("local store: journal mode is '", mode, "', not wal");
    if (!exec("PRAGMA synchronous=FULL")) {
      why = error();
      return OpenOutcome::Unusable;
    }

    if (userVersion < kSchemaVersion) {
      std::string setVersion = "PRAGMA user_version=" + std::to_string(kSchemaVersion);
      bool made =
          exec("BEGIN IMMEDIATE") && exec(kSchema) && exec(setVersion.c_str()) && exec("COMMIT");
      if (!made) {
        rc = sqlite3_extended_errcode(db);
        why = error();
        rollbackIfOpen();
        return isDamage(rc) ? OpenOutcome::Damaged : OpenOutcome::Unusable;
      }
    }

    // Tables of another shape under our names fail here.
    for (auto [stmt, sql] :
         {std::pair{&load, kLoadSql}, std::pair{&erase, kDeleteSql}, std::pair{&insert, kInsertSql},
          std::pair{&quarantine, kQuarantineSql}}) {
      rc = stmt->prepare(db, sql);
      if (rc != SQLITE_OK) {
        why = error();
        return (rc & 0xff) == SQLITE_ERROR || isDamage(rc) ? OpenOutcome::Damaged
                                                           : OpenOutcome::Unusable;
      }
    }
    return OpenOutcome::Ready;
  }

  // Renames the damaged database and its companions out of the way, keeping them.
  bool moveDamagedAside(fs::path& aside) {
    std::string base = databasePath.string() + ".damaged-" + compactTime(clock.localTime());
    std::error_code ec;
    aside = base;
    for (int n = 2; fs::exists(aside, ec) || fs::exists(aside.string() + "-wal", ec); ++n)
      aside = base + "-" + std::to_string(n);
    fs::rename(databasePath, aside, ec);
    if (ec) {
      logWarn("local store: cannot move the damaged database ", databasePath,
              " aside: ", ec.message());
      return false;
    }
    for (const char* suffix : {"-wal", "-shm", "-journal"}) {
      fs::path companion = databasePath.string() + suffix;
      if (!fs::exists(companion, ec)) continue;
      fs::rename(companion, aside.string() + suffix, ec);
      if (ec) {
        // A stale log must not be replayed into the fresh database.
        fs::remove(companion, ec);
      }
    }
    return true;
  }

  void start() {
    std::error_code ec;
    fs::create_directories(dataDir, ec);
    if (ec || !fs::is_directory(dataDir, ec)) {
      logWarn("local store: no usable data directory ", dataDir,
              (ec ? ": " + ec.message() : std::string()), "; nothing will be saved in this run");
      return;
    }
    std::string why;
    OpenOutcome outcome = openDatabase(why);
    if (outcome == OpenOutcome::Damaged) {
      close(/*checkpoint=*/false);
      fs::path aside;
      if (moveDamagedAside(aside)) {
        logWarn("local store: damaged database (", why, ") moved aside to ", aside,
                "; starting a new one");
        outcome = openDatabase(why);
      } else {
        outcome = OpenOutcome::Unusable;
      }
    }
    if (outcome != OpenOutcome::Ready) {
      close(/*checkpoint=*/false);
      logWarn("local store: cannot use ", databasePath, " (", why,
              "); nothing will be saved in this run");
    }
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
    sqlite3_stmt* d = erase.get();
    ResetOnExit reset(d);
    bindBytes(d, 1, name);
    return sqlite3_step(d) == SQLITE_DONE;
  }

  bool moveAside(std::string_view name, std::string_view reason) {
    if (!db) return false;
    bool done = exec("BEGIN IMMEDIATE") && quarantineRows(name, reason) && exec("COMMIT");
    if (!done) {
      logWarn("local store: cannot move store '", name, "' aside: ", error());
      rollbackIfOpen();
      if (!pendingAside.contains(name))
        pendingAside.emplace(std::string(name), std::string(reason));
      return false;
    }
    logWarn("local store: store '", name, "' moved aside (", reason, ")");
    if (auto it = pendingAside.find(name); it != pendingAside.end()) pendingAside.erase(it);
    return true;
  }

  Record read(std::string_view name) {
    Record values;
    if (!db) return values;
    std::string trouble;
    {
      sqlite3_stmt* l = load.get();
      ResetOnExit reset(l);
      bindBytes(l, 1, name);
      int rc;
      while ((rc = sqlite3_step(l)) == SQLITE_ROW) {
        std::string key = columnBytes(l, 0);
        std::optional<Value> value;
        if (sqlite3_column_type(l, 1) != SQLITE_NULL) {
          auto text = reinterpret_cast<const char*>(sqlite3_column_text(l, 1));
          int size = sqlite3_column_bytes(l, 1);
          value = decodeValue(std::string_view(text ? text : "", static_cast<std::size_t>(size)));
        }
        if (!value) {
          trouble = "the value under key '" + key + "' does not decode";
          break;
        }
        values.append(std::move(key), std::move(*value));  // the table holds each key once
      }
      if (trouble.empty() && rc != SQLITE_DONE) trouble = "cannot be read: " + error();
    }
    if (!trouble.empty()) {
      logWarn("local store: store '", name, "' ", trouble, "; it opens empty");
      moveAside(name, trouble);
      return {};
    }
    return values;
  }

  bool write(std::string_view name, const Record& values) {
    if (!db) return false;
    std::string trouble;
    if (!exec("BEGIN IMMEDIATE")) {
      trouble = error();
    } else {
      auto pending = pendingAside.find(name);
      if (pending != pendingAside.end() && !quarantineRows(name, pending->second))
        trouble = error();
      if (trouble.empty() && !deleteRows(name)) trouble = error();
      sqlite3_stmt* ins = insert.get();
      std::int64_t seq = 0;
      for (auto it = values.begin(); trouble.empty() && it != values.end(); ++it) {
        std::string json = encodeValue(it->second, it->first);
        ResetOnExit reset(ins);
        bindBytes(ins, 1, name);
        sqlite3_bind_int64(ins, 2, seq++);
        bindBytes(ins, 3, it->first);
        sqlite3_bind_text(ins, 4, json.data(), static_cast<int>(json.size()), SQLITE_STATIC);
        if (sqlite3_step(ins) != SQLITE_DONE) trouble = error();
      }
      if (trouble.empty() && !exec("COMMIT")) trouble = error();
      if (trouble.empty() && pending != pendingAside.end()) pendingAside.erase(pending);
    }
    if (!trouble.empty()) {
      rollbackIfOpen();
      logWarn("local store: store '", name, "' not saved: ", trouble);
      return false;
    }
    return true;
  }
};

bool NamedStore::flush() {
  try {
    return owner_.impl_->write(name_, values_);
  } catch (const std::exception& e) {
    owner_.impl_->rollbackIfOpen();
    logWarn("local store: store '", name_, "' not saved: ", e.what());
    return false;
  }
}

bool NamedStore::moveAside(std::string_view reason) {
  values_ = Record();
  try {
    return owner_.impl_->moveAside(name_, reason);
  } catch (const std::exception& e) {
    owner_.impl_->rollbackIfOpen();
    logWarn("local store: store '", name_, "' not moved aside: ", e.what());
    return false;
  }
}

std::unique_ptr<LocalStore> LocalStore::open(const fs::path& dataDir, const Clock& clock) {
  auto impl = std::make_unique<Impl>(clock, dataDir);
  try {
    impl->start();
  } catch (const std::exception& e) {
    impl->close(/*checkpoint=*/false);
    logWarn("local store: cannot open ", impl->databasePath, " (", e.what(),
            "); nothing will be saved in this run");
  }
  return std::unique_ptr<LocalStore>(new LocalStore(std::move(impl)));
}

LocalStore::LocalStore(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}

LocalStore::~LocalStore() = default;

NamedStore& LocalStore::store(std::string_view name) {
  if (auto it = stores_.find(name); it != stores_.end()) return *it->second;
  std::unique_ptr<NamedStore> created(new NamedStore(*this, std::string(name)));
  try {
    created->values_ = impl_->read(name);
  } catch (const std::exception& e) {
    logWarn("local store: store '", name, "' cannot be read: ", e.what(), "; it opens empty");
  }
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

fs::path defaultDataDir() {
  const char* xdg = std::getenv("XDG_DATA_HOME");
  if (xdg && *xdg && fs::path(xdg).is_absolute()) return fs::path(xdg) / "golvix";
  const char* home = std::getenv("HOME");
  if (home && *home) return fs::path(home) / ".local" / "share" / "golvix";
  // No HOME: the password database still knows where the player lives.
  std::vector<char> buf(16384);
  passwd entry{};
  passwd* found = nullptr;
  if (getpwuid_r(getuid(), &entry, buf.data(), buf.size(), &found) == 0 && found && found->pw_dir &&
      *found->pw_dir)
    return fs::path(found->pw_dir) / ".local" / "share" / "golvix";
  return {};
}

}  // namespace platform

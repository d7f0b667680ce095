#pragma once
// Which database a --database setting names, and where its key lives.

#include <string>

namespace rank {

struct Database {
  enum class Kind { Sqlite, Postgres };
  Kind kind = Kind::Sqlite;
  /// The SQLite file's path, or the PostgreSQL connection URL. A URL may hold a
  /// password: it is never logged.
  std::string location;

  /// How the database is named in diagnostic lines: the SQLite path, or only
  /// "PostgreSQL" for a URL.
  std::string describe() const;
};

/// Reads a --database setting: "postgresql://…" or "postgres://…" names a
/// PostgreSQL database; "sqlite:PATH" or a plain path a SQLite file; the empty
/// setting the default file rank.sqlite3 in the service's data folder.
Database parseDatabase(const std::string& setting);

/// The key file when no --key-file is given: beside the SQLite file
/// (rank.sqlite3 → rank.key), or rank.key in the data folder for PostgreSQL.
std::string defaultKeyFile(const Database& db);

}  // namespace rank

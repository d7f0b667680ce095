/*
 * Turns the database setting into a kind and a location, and derives the key file's path from
 * them.
 */
#include "server/Database.h"

#include "server/DataDir.h"

namespace rank {

namespace {

bool startsWith(const std::string& s, const char* prefix) {
  return s.rfind(prefix, 0) == 0;
}

}  // namespace

std::string Database::describe() const {
  return kind == Kind::Postgres ? std::string("PostgreSQL") : "SQLite " + location;
}

Database parseDatabase(const std::string& setting) {
  if (startsWith(setting, "postgresql://") || startsWith(setting, "postgres://")) {
    return {Database::Kind::Postgres, setting};
  }
  std::string path = setting;
  if (startsWith(path, "sqlite://")) {
    path = path.substr(9);
  } else if (startsWith(path, "sqlite:")) {
    path = path.substr(7);
  }
  if (path.empty()) path = defaultDataDir() + "/rank.sqlite3";
  return {Database::Kind::Sqlite, path};
}

std::string defaultKeyFile(const Database& db) {
  if (db.kind == Database::Kind::Postgres) return defaultDataDir() + "/rank.key";
  const std::string& path = db.location;
  std::size_t slash = path.find_last_of('/');
  std::size_t dot = path.find_last_of('.');
  std::string stem =
      (dot != std::string::npos && dot > 0 && (slash == std::string::npos || dot > slash + 1))
          ? path.substr(0, dot)
          : path;
  return stem + ".key";
}

}  // namespace rank

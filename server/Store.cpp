/*
 * Picks the back end by the kind of database; the caller owns the connection it gets.
 */
#include "server/Store.h"

#include "server/PostgresStore.h"
#include "server/SqliteStore.h"

namespace rank {

std::unique_ptr<Store> openStore(const Database& db) {
  if (db.kind == Database::Kind::Postgres) return std::make_unique<PostgresStore>(db.location);
  return std::make_unique<SqliteStore>(db.location);
}

}  // namespace rank

#include "server/Schema.h"

namespace rank::schema {

// `seq` orders ties: it is taken anew whenever a player's total rises, so a total
// reached earlier stays ahead of the same total reached later. The name and the
// e-mail hash together are the player.
const char* const kCreate[] = {
    "CREATE TABLE IF NOT EXISTS rank_meta ("
    " name TEXT PRIMARY KEY,"
    " value TEXT NOT NULL)",
    "CREATE TABLE IF NOT EXISTS rank_entry ("
    " nome TEXT NOT NULL,"
    " email_hash TEXT NOT NULL,"
    " numero_hash TEXT NOT NULL,"
    " pontos INTEGER NOT NULL CHECK (pontos > 0),"
    " seq BIGINT NOT NULL,"
    " recorded_at TEXT NOT NULL,"
    " PRIMARY KEY (nome, email_hash))",
    "CREATE INDEX IF NOT EXISTS rank_entry_order ON rank_entry (pontos DESC, seq ASC)",
};
const int kCreateCount = sizeof kCreate / sizeof kCreate[0];

const char* const kTop = "SELECT nome, pontos FROM rank_entry ORDER BY pontos DESC, seq ASC";
const char* const kTopLimited =
    "SELECT nome, pontos FROM rank_entry ORDER BY pontos DESC, seq ASC LIMIT $1";

}  // namespace rank::schema

#pragma once
// Where the ranking is kept: one interface, a SQLite file or a PostgreSQL database
// behind it. One object is one connection, used by one thread at a time.

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "server/Database.h"
#include "server/Listing.h"

namespace rank {

/// An entry as stored: the name as typed, the e-mail and number only as keyed hashes.
struct StoredEntry {
  std::string nome;
  std::string emailHash;
  std::string numeroHash;
  int pontos = 0;
};

/// What recording an entry did to the player's place.
enum class RecordOutcome { Added, Raised, KeptHigher };

class Store {
 public:
  virtual ~Store() = default;

  /// Makes the tables when they are missing (safe when several instances start at
  /// once) and returns the key check kept in the database, storing `keyCheck`
  /// first when there is none yet.
  virtual std::string prepare(const std::string& keyCheck) = 0;

  /// Records a total for the player (name and e-mail hash together). A higher
  /// total replaces the player's older one and takes a new place in the order of
  /// arrival; an equal or lower one leaves the place as it was. Durable when it returns.
  /// `announce`: the entry may change the top five, so other service instances on
  /// the same database must hear of it.
  virtual RecordOutcome record(const StoredEntry& entry, bool announce) = 0;

  /// The best places, best first; among equal totals the one recorded first comes
  /// first. All places when `limit` is 0.
  virtual std::vector<RankRow> top(int limit) = 0;

  /// Removes every entry of the name; returns how many went.
  virtual int remove(const std::string& nome) = 0;

  /// Waits at most `timeout` for a change that another connection or another
  /// service instance made; true when the ranking may have changed.
  virtual bool waitForChange(std::chrono::milliseconds timeout) = 0;
};

/// Opens a connection to the database. Throws std::runtime_error when it cannot.
std::unique_ptr<Store> openStore(const Database& db);

}  // namespace rank

#include "server/PostgresStore.h"

#include <stdexcept>
#include <thread>

#include <pqxx/pqxx>

#include "server/Schema.h"
#include "server/Timestamp.h"

namespace rank {

namespace {

constexpr const char* kChannel = "golvix_rank";

// Makes the tables once even when several instances start together.
constexpr long long kSchemaLock = 0x676f6c766978;

const char* const kRecord =
    "INSERT INTO rank_entry (nome, email_hash, numero_hash, pontos, seq, recorded_at)"
    " VALUES ($1, $2, $3, $4, nextval('rank_entry_seq'), $5)"
    " ON CONFLICT (nome, email_hash) DO UPDATE SET numero_hash = excluded.numero_hash,"
    " pontos = excluded.pontos, seq = excluded.seq, recorded_at = excluded.recorded_at"
    " WHERE excluded.pontos > rank_entry.pontos"
    " RETURNING (xmax = 0) AS added";

}  // namespace

namespace {

class Listener final : public pqxx::notification_receiver {
 public:
  Listener(pqxx::connection& c, bool& flag)
      : pqxx::notification_receiver(c, kChannel), flag_(flag) {}
  void operator()(const std::string&, int) override { flag_ = true; }

 private:
  bool& flag_;
};

}  // namespace

struct PostgresStore::Link {
  explicit Link(const std::string& url) : conn(url) {}
  ~Link() { listener.reset(); }

  pqxx::connection conn;
  std::unique_ptr<Listener> listener;
};

PostgresStore::PostgresStore(std::string url) : url_(std::move(url)) {
  link();
}

PostgresStore::~PostgresStore() = default;

PostgresStore::Link& PostgresStore::link() {
  if (link_ && link_->conn.is_open()) return *link_;
  link_.reset();
  try {
    link_ = std::make_unique<Link>(url_);
  } catch (const std::exception& e) {
    // libpq's message names the host and the reason, never the password.
    throw std::runtime_error(std::string("cannot connect to PostgreSQL: ") + e.what());
  }
  return *link_;
}

template <typename Work>
auto PostgresStore::guarded(Work&& work) {
  try {
    try {
      return work(link().conn);
    } catch (const pqxx::broken_connection&) {
      // The server restarted or the network dropped since the last use: connect
      // afresh and try once more. Every statement here is safe to run twice: a
      // recording that did commit before the break is kept, not doubled.
      link_.reset();
      return work(link().conn);
    }
  } catch (const pqxx::broken_connection& e) {
    link_.reset();
    throw std::runtime_error(std::string("PostgreSQL connection lost: ") + e.what());
  } catch (const pqxx::failure& e) {
    throw std::runtime_error(std::string("PostgreSQL: ") + e.what());
  }
}

std::string PostgresStore::prepare(const std::string& keyCheck) {
  return guarded([&](pqxx::connection& c) {
    pqxx::work tx(c);
    tx.exec_params("SELECT pg_advisory_xact_lock($1)", kSchemaLock);
    for (int i = 0; i < schema::kCreateCount; ++i) tx.exec(schema::kCreate[i]);
    tx.exec("CREATE SEQUENCE IF NOT EXISTS rank_entry_seq");
    tx.exec_params(
        "INSERT INTO rank_meta (name, value) VALUES ('key_check', $1)"
        " ON CONFLICT (name) DO NOTHING",
        keyCheck);
    pqxx::result r = tx.exec("SELECT value FROM rank_meta WHERE name = 'key_check'");
    tx.commit();
    return r.empty() ? std::string() : r[0][0].as<std::string>();
  });
}

RecordOutcome PostgresStore::record(const StoredEntry& entry, bool announce) {
  return guarded([&](pqxx::connection& c) {
    pqxx::work tx(c);
    pqxx::result r = tx.exec_params(kRecord, entry.nome, entry.emailHash, entry.numeroHash,
                                    entry.pontos, utcNow());
    RecordOutcome outcome = RecordOutcome::KeptHigher;
    if (!r.empty()) {
      outcome = r[0][0].as<bool>() ? RecordOutcome::Added : RecordOutcome::Raised;
      // Delivered at commit: the other instances refresh their listings. Committing a
      // notification takes a lock that all instances share, so only an entry that
      // may reach the top five is announced.
      if (announce) tx.exec_params("SELECT pg_notify($1, '')", kChannel);
    }
    tx.commit();
    return outcome;
  });
}

std::vector<RankRow> PostgresStore::top(int limit) {
  return guarded([&](pqxx::connection& c) {
    pqxx::read_transaction tx(c);
    pqxx::result r = limit > 0 ? tx.exec_params(schema::kTopLimited, limit) : tx.exec(schema::kTop);
    std::vector<RankRow> rows;
    rows.reserve(r.size());
    for (const auto& row : r) rows.push_back({row[0].as<std::string>(), row[1].as<int>()});
    return rows;
  });
}

int PostgresStore::remove(const std::string& nome) {
  return guarded([&](pqxx::connection& c) {
    pqxx::work tx(c);
    pqxx::result r = tx.exec_params("DELETE FROM rank_entry WHERE nome = $1", nome);
    int removed = static_cast<int>(r.affected_rows());
    if (removed > 0) tx.exec_params("SELECT pg_notify($1, '')", kChannel);
    tx.commit();
    return removed;
  });
}

bool PostgresStore::waitForChange(std::chrono::milliseconds timeout) {
  try {
    Link& l = link();
    if (!l.listener) {
      l.listener = std::make_unique<Listener>(l.conn, notified_);
      // Whatever happened while nobody listened may have changed the ranking.
      return true;
    }
    notified_ = false;
    auto us = std::chrono::duration_cast<std::chrono::microseconds>(timeout).count();
    l.conn.await_notification(static_cast<long>(us / 1000000), static_cast<long>(us % 1000000));
    l.conn.get_notifs();
  } catch (const std::exception&) {
    link_.reset();
    std::this_thread::sleep_for(timeout);
    return true;
  }
  // A notification lost with a dropped connection must not leave a listing stale for
  // long: now and then a quiet wait counts as a change too.
  if (notified_) {
    quietWaits_ = 0;
    return true;
  }
  return ++quietWaits_ % 10 == 0;
}

}  // namespace rank

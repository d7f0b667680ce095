#pragma once
// The service behind the HTTP front: answers the board's two commands. Listings come
// from a copy kept in memory and refreshed whenever the ranking changes; recordings go
// to writer threads, each with its own database connection, and are answered only
// once they are on disk.

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "server/PlayerKey.h"
#include "server/RateLimiter.h"
#include "server/Store.h"

namespace rank {

/// An answer to one request.
struct Reply {
  int status = 200;
  std::string body;
  /// For 405: the methods the address takes.
  std::string allow;
  /// For 429 and 503: seconds after which to try again; 0 for none.
  int retryAfter = 0;
};

struct RankingSettings {
  /// Recordings a minute per client address (and the burst allowed); 0 for no limit.
  int recordsPerMinute = 10;
  /// Database connections that record, each on its own thread.
  int writers = 1;
  /// Recordings waiting for a writer beyond which new ones are refused with 503.
  int maxQueued = 256;
};

class Ranking {
 public:
  using StoreFactory = std::function<std::unique_ptr<Store>()>;

  /// Opens the connections, makes the tables, checks the key against the one the
  /// database was started with, and reads the first listing. Throws std::runtime_error.
  Ranking(const StoreFactory& open, PlayerKey key, RankingSettings settings);
  ~Ranking();
  Ranking(const Ranking&) = delete;
  Ranking& operator=(const Ranking&) = delete;

  /// Answers a request for `target` (path and query) from the client address given.
  /// A listing or a refusal is returned at once; a recording returns nothing and
  /// its reply goes to `later`, called on a writer thread once it is durable.
  std::optional<Reply> handle(std::string_view method, std::string_view target,
                              const std::string& client, std::function<void(Reply)> later);

  /// The listing body as it stands.
  std::shared_ptr<const std::string> listing() const;

  /// Refuses new recordings, records and answers those already waiting, and stops
  /// the threads. Idempotent.
  void stop();

 private:
  struct Job {
    StoredEntry entry;
    std::function<void(Reply)> later;
  };

  Reply recordNow(Store& store, const StoredEntry& entry);
  /// Whether a total could enter the top five as this instance knows it.
  bool mayEnterTopFive(int pontos) const;
  void refresh(Store& store);
  void writerLoop(Store& store);
  void refresherLoop(Store& store);

  PlayerKey key_;
  RankingSettings settings_;
  RateLimiter limiter_;

  std::vector<std::unique_ptr<Store>> writerStores_;
  std::unique_ptr<Store> refresherStore_;
  std::vector<std::thread> threads_;

  std::mutex queueMutex_;
  std::condition_variable queueReady_;
  std::deque<Job> queue_;
  bool closing_ = false;
  std::atomic<bool> stopping_{false};

  mutable std::mutex listingMutex_;
  std::shared_ptr<const std::string> listing_;
  std::vector<RankRow> listed_;
  std::uint64_t publishedTicket_ = 0;
  std::atomic<std::uint64_t> nextTicket_{1};
  std::atomic<bool> refreshFailing_{false};
};

}  // namespace rank

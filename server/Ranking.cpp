/*
 * Turns requests into replies: handle checks them on the caller's thread, answers a listing from
 * memory and queues a recording. writerLoop takes jobs off the queue, recordNow stores each one,
 * and the job's callback gets the reply. refresherLoop picks up changes its own store reports.
 * queueMutex_ guards the queue and closing_, listingMutex_ the published listing; refresh may run
 * on several threads at once, and tickets settle which result stays.
 */
#include "server/Ranking.h"

#include <stdexcept>

#include "server/EntryRules.h"
#include "server/Listing.h"
#include "server/Log.h"
#include "server/Query.h"

namespace rank {

namespace {

constexpr std::string_view kPath = "/multi/rank.aspx";

Reply refusal(int status, std::string why) {
  return Reply{status, std::move(why) + "\n", {}, 0};
}

}  // namespace

Ranking::Ranking(const StoreFactory& open, PlayerKey key, RankingSettings settings)
    : key_(key), settings_(settings), limiter_(settings.recordsPerMinute) {
  refresherStore_ = open();
  // PostgresStore keeps the first check value it is given and returns the kept one, so a new
  // database matches whatever key it starts with.
  std::string stored = refresherStore_->prepare(key_.check());
  if (stored != key_.check()) {
    throw std::runtime_error(
        "the key file is not the key this database was started with. Every instance on one "
        "database needs the same key file: copy it from the first one (see --help, KEY FILE)");
  }
  // At least one writer even for a setting of 0, or queued recordings would never be answered.
  for (int i = 0; i < std::max(1, settings_.writers); ++i) writerStores_.push_back(open());
  // Runs before any thread starts and throws if it fails, so from here on listing() is never null.
  refresh(*refresherStore_);
  for (auto& store : writerStores_) {
    threads_.emplace_back([this, s = store.get()] { writerLoop(*s); });
  }
  threads_.emplace_back([this] { refresherLoop(*refresherStore_); });
}

Ranking::~Ranking() {
  stop();
}

std::shared_ptr<const std::string> Ranking::listing() const {
  // The lock covers only the pointer copy; the caller's string stays alive and unchanged when
  // refresh swaps in another.
  std::lock_guard lock(listingMutex_);
  return listing_;
}

std::optional<Reply> Ranking::handle(std::string_view method, std::string_view target,
                                     const std::string& client, std::function<void(Reply)> later) {
  std::size_t mark = target.find('?');
  std::string_view path = target.substr(0, mark);
  std::string_view rawQuery =
      mark == std::string_view::npos ? std::string_view{} : target.substr(mark + 1);
  if (path != kPath) {
    return refusal(404, "not found: the ranking answers POST /multi/rank.aspx?comando=...");
  }
  if (method != "POST") {
    Reply r = refusal(405, "the ranking takes POST only");
    r.allow = "POST";
    return r;
  }
  std::string error;
  std::optional<Query> query = decodeQuery(rawQuery, error);
  if (!query) return refusal(400, error);
  const std::string* comando = query->find("comando");
  if (!comando) return refusal(400, "comando: missing");
  if (*comando == "lista_golvix") return Reply{200, *listing(), {}, 0};
  if (*comando != "grav_golvix") {
    return refusal(400, "comando: neither lista_golvix nor grav_golvix");
  }

  std::optional<Recording> rec = readRecording(*query, error);
  if (!rec) return refusal(400, error);
  // Taken only after the recording has parsed, so a malformed request costs the address no token.
  if (int wait = limiter_.take(client, RateLimiter::Clock::now()); wait > 0) {
    Reply r = refusal(429, "too many recordings from this address; try again later");
    r.retryAfter = wait;
    return r;
  }
  StoredEntry entry{rec->nome, key_.hashEmail(rec->email), key_.hashNumero(rec->numero),
                    rec->pontos};
  {
    std::lock_guard lock(queueMutex_);
    if (closing_) {
      Reply r = refusal(503, "the ranking is stopping");
      r.retryAfter = 5;
      return r;
    }
    // Counts waiting jobs only; those a writer has already taken are off the queue.
    if (queue_.size() >= static_cast<std::size_t>(settings_.maxQueued)) {
      Reply r = refusal(503, "the ranking is busy");
      r.retryAfter = 1;
      return r;
    }
    queue_.push_back(Job{std::move(entry), std::move(later)});
  }
  queueReady_.notify_one();
  return std::nullopt;
}

bool Ranking::mayEnterTopFive(int pontos) const {
  // With a full listing that ends at 300, a total of 300 gives false and 301 gives true.
  std::lock_guard lock(listingMutex_);
  // An equal total comes after the places that had it first.
  return listed_.size() < static_cast<std::size_t>(kListedPlaces) || pontos > listed_.back().pontos;
}

Reply Ranking::recordNow(Store& store, const StoredEntry& entry) {
  RecordOutcome outcome;
  // A total below the fifth place changes no listing: no refresh, no announcement.
  bool listed = mayEnterTopFive(entry.pontos);
  try {
    outcome = store.record(entry, listed);
  } catch (const std::exception& e) {
    logLine(std::string("could not record an entry: ") + e.what());
    Reply r = refusal(503, "the ranking cannot be stored just now");
    r.retryAfter = 5;
    return r;
  }
  if (outcome == RecordOutcome::KeptHigher) {
    return Reply{200, "ok: this player already holds an equal or higher total", {}, 0};
  }
  // Refreshed before the answer goes out, so that the board's next listing shows
  // the entry it has just sent.
  if (listed) refresh(store);
  return Reply{200, "ok", {}, 0};
}

void Ranking::refresh(Store& store) {
  // A ticket is taken before the query: a result from a later ticket has seen every
  // commit an earlier one saw, so an older result never replaces a newer one.
  std::uint64_t ticket = nextTicket_++;
  std::vector<RankRow> rows;
  try {
    rows = store.top(kListedPlaces);
  } catch (const std::exception& e) {
    // The exchange logs one line per outage, however many refreshes fail during it.
    if (!refreshFailing_.exchange(true)) {
      logLine(std::string("could not read the ranking: ") + e.what());
    }
    // Once a listing exists, a failed read keeps the old one and does not throw, so a recording
    // already stored still gets its 200.
    if (!listing()) throw;
    return;
  }
  if (refreshFailing_.exchange(false)) logLine("reading the ranking works again");
  auto body = std::make_shared<const std::string>(formatListing(rows));
  std::lock_guard lock(listingMutex_);
  // If tickets 7 and 8 overlap and 8 publishes first, 7 is dropped.
  if (ticket > publishedTicket_) {
    publishedTicket_ = ticket;
    listing_ = std::move(body);
    listed_ = std::move(rows);
  }
}

void Ranking::writerLoop(Store& store) {
  for (;;) {
    Job job;
    {
      std::unique_lock lock(queueMutex_);
      queueReady_.wait(lock, [this] { return closing_ || !queue_.empty(); });
      // The wait ends with an empty queue only when closing, so jobs accepted before stop() are
      // all taken first.
      if (queue_.empty()) return;
      job = std::move(queue_.front());
      queue_.pop_front();
    }
    // Called with the queue lock released, so other writers go on during the database work.
    job.later(recordNow(store, job.entry));
  }
}

void Ranking::refresherLoop(Store& store) {
  while (!stopping_) {
    bool changed = false;
    try {
      // Kept short because stop() does not interrupt this wait; stopping_ is looked at only
      // between waits.
      changed = store.waitForChange(std::chrono::milliseconds(250));
    } catch (const std::exception&) {
      changed = true;
    }
    if (changed && !stopping_) refresh(store);
  }
}

void Ranking::stop() {
  {
    std::lock_guard lock(queueMutex_);
    // Set under the mutex so that a writer between testing its condition and falling asleep cannot
    // miss the wake-up.
    closing_ = true;
  }
  stopping_ = true;
  queueReady_.notify_all();
  // Joins the writers, so stop() must not be called from a `later` callback, which runs on one of
  // them.
  for (auto& t : threads_) {
    if (t.joinable()) t.join();
  }
  threads_.clear();
}

}  // namespace rank

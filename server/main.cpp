// golvix-rank: serves the game's online top five, or removes or lists entries.

#include <sys/resource.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <thread>

#include "server/DataDir.h"
#include "server/Database.h"
#include "server/HttpServer.h"
#include "server/Log.h"
#include "server/Options.h"
#include "server/PlayerKey.h"
#include "server/Ranking.h"
#include "server/Store.h"

namespace {

constexpr const char* kVersion = "golvix-rank 0.1.0";

// A connection is a file descriptor; more than the process may open cannot be served.
int fitConnectionsToDescriptors(int wanted) {
  rlimit limit{};
  if (::getrlimit(RLIMIT_NOFILE, &limit) != 0) return wanted;
  // The extra 128 leave descriptors for everything that is not a connection. With 1000 wanted,
  // 1128 are needed; under a hard limit of 1024 the soft limit goes up to 1024 and 896 connections
  // are served.
  rlim_t need = static_cast<rlim_t>(wanted) + 128;
  if (limit.rlim_cur < need) {
    limit.rlim_cur = std::min(need, limit.rlim_max);
    ::setrlimit(RLIMIT_NOFILE, &limit);
    ::getrlimit(RLIMIT_NOFILE, &limit);
  }
  // The limit as read back decides, so a raise that the system refused is noticed here.
  if (limit.rlim_cur >= need) return wanted;
  int fit = std::max(1, static_cast<int>(limit.rlim_cur) - 128);
  rank::logLine("only " + std::to_string(limit.rlim_cur) + " file descriptors allowed: serving " +
                std::to_string(fit) + " connections at once");
  return fit;
}

int serve(const rank::Options& o, const rank::Database& db) {
  std::string keyFile = o.keyFile.empty() ? rank::defaultKeyFile(db) : o.keyFile;
  rank::makeDirectoriesFor(keyFile);
  rank::PlayerKey key = rank::PlayerKey::loadOrCreate(keyFile);

  rank::RankingSettings rs;
  rs.recordsPerMinute = o.recordLimit;
  // SQLite lets in one writer at a time, so more of them would only wait for each other's lock.
  rs.writers = o.writers > 0 ? o.writers : (db.kind == rank::Database::Kind::Postgres ? 4 : 1);
  // The factory captures db by reference, so db must outlive the ranking; main() holds it until
  // serve() returns.
  rank::Ranking ranking([&db] { return rank::openStore(db); }, key, rs);

  rank::HttpSettings hs;
  hs.host = o.listenHost;
  hs.port = o.listenPort;
  // hardware_concurrency() may return 0 when it cannot tell. Unless the option sets a number, the
  // server gets 1 to 4 threads.
  unsigned cores = std::max(1u, std::thread::hardware_concurrency());
  hs.threads = o.threads > 0 ? o.threads : static_cast<int>(std::min(cores, 4u));
  hs.maxConnections = fitConnectionsToDescriptors(o.maxConnections);
  hs.requestTimeout = std::chrono::milliseconds(static_cast<long>(o.requestTimeout * 1000));
  hs.idleTimeout = std::chrono::milliseconds(static_cast<long>(o.idleTimeout * 1000));
  hs.trustedProxy = o.trustedProxy;

  // Writing to a socket whose peer has gone would otherwise end the whole process; ignored, the
  // signal leaves the write to fail with an error.
  std::signal(SIGPIPE, SIG_IGN);

  rank::HttpServer server(ranking, hs);
  // An IPv6 address needs brackets in a URL, or its colons would run into the port: "::1" becomes
  // "[::1]".
  std::string host = hs.host.find(':') != std::string::npos ? "[" + hs.host + "]" : hs.host;
  // Scripts and tests read this line to learn the port (with --listen ...:0).
  std::printf("golvix-rank: listening on http://%s:%d/ with %s\n", host.c_str(), server.port(),
              db.describe().c_str());
  // Output to a pipe is buffered in blocks, so without the flush a waiting script would not see
  // the line while the server runs.
  std::fflush(stdout);
  server.run();
  ranking.stop();
  rank::logLine("stopped");
  return 0;
}

int removeName(const rank::Options& o, const rank::Database& db) {
  auto store = rank::openStore(db);
  int removed = store->remove(o.removeName);
  // A name without entries is not an error: the exit status is 0 either way.
  if (removed == 0) {
    std::printf("no entry has that name\n");
  } else {
    std::printf("removed %d %s\n", removed, removed == 1 ? "entry" : "entries");
  }
  return 0;
}

int list(const rank::Database& db) {
  auto store = rank::openStore(db);
  int place = 0;
  // A limit of 0 asks for all places. Places are counted by row, so players with equal totals
  // still get different numbers.
  for (const rank::RankRow& row : store->top(0)) {
    std::printf("%d\t%d\t%s\n", ++place, row.pontos, row.nome.c_str());
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  std::string error;
  std::optional<rank::Options> options = rank::parseOptions(argc, argv, error);
  if (!options) {
    std::fprintf(stderr, "golvix-rank: %s\n", error.c_str());
    return 2;
  }
  // Help and version are answered before the database setting is parsed, so they work even when
  // that setting is unusable.
  switch (options->command) {
    case rank::Options::Command::Help:
      std::fputs(rank::helpText().c_str(), stdout);
      return 0;
    case rank::Options::Command::Version:
      std::puts(kVersion);
      return 0;
    default:
      break;
  }
  try {
    rank::Database db = rank::parseDatabase(options->database);
    switch (options->command) {
      case rank::Options::Command::Remove:
        return removeName(*options, db);
      case rank::Options::Command::List:
        return list(db);
      default:
        return serve(*options, db);
    }
  } catch (const std::exception& e) {
    std::fprintf(stderr, "golvix-rank: %s\n", e.what());
    return 1;
  }
}

// The board's two commands against the real service, on SQLite and on PostgreSQL.

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <fstream>
#include <functional>
#include <iterator>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <tuple>
#include <utility>

#include "server/MaxPontos.h"
#include "server/tests/PgCluster.h"
#include "server/tests/RankFixture.h"

namespace rank::test {
namespace {

using namespace std::chrono_literals;
using Protocol = RankFixture;

// Runs the real service over HTTP on both database kinds and checks recording, listing, refusals,
// limits, restarts, removal and what is stored or logged. Most tests start a service, send
// requests through the fixture's helpers or a Connection, and compare the reply, the board's rows
// or the full list from everyPlace. That list does not need a running service, so the tests that
// stop or kill one use it afterwards to see what was kept.
TEST_P(Protocol, RecordsAndListsBestFirstOnOneKeptAliveConnection) {
  auto service = start();
  Connection c(service->port());
  for (auto [nome, pontos] : {std::pair{"Bia", 180}, {"Ana", 212}, {"Cid", 95}}) {
    auto reply = c.post(recordTarget(nome, std::to_string(pontos), "x@y.z", "12345"));
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->status, 200);
    EXPECT_EQ(reply->body, "ok");
  }
  auto reply = c.post(listTarget());
  ASSERT_TRUE(reply);
  EXPECT_EQ(reply->status, 200);
  EXPECT_EQ(reply->headers["content-type"], "text/plain; charset=utf-8");
  EXPECT_EQ(reply->body, "#1º||Ana|212#2º||Bia|180#3º||Cid|95");
}

TEST_P(Protocol, AnEmptyRankingListsNothing) {
  auto service = start();
  auto reply = postOnce(service->port(), listTarget());
  ASSERT_TRUE(reply);
  EXPECT_EQ(reply->status, 200);
  EXPECT_EQ(reply->body, "");
}

TEST_P(Protocol, APlayerHoldsOnePlaceThatOnlyAHigherTotalReplaces) {
  auto service = start();
  int port = service->port();
  EXPECT_EQ(record(port, "Ana", 100, "ana@escola.br"), 200);
  EXPECT_EQ(record(port, "Ana", 150, "ana@escola.br"), 200);
  auto lower = postOnce(port, recordTarget("Ana", "120", "ana@escola.br", "12345"));
  ASSERT_TRUE(lower);
  EXPECT_EQ(lower->status, 200);
  // A total that does not beat the stored one is still answered 200, so only the body tells the
  // player that nothing changed.
  EXPECT_NE(lower->body.find("higher"), std::string::npos) << lower->body;
  // The number does not tell players apart; the name and the e-mail do.
  EXPECT_EQ(record(port, "Ana", 90, "ana@escola.br", "54321"), 200);
  EXPECT_EQ(record(port, "Ana", 110, "outra.ana@escola.br"), 200);
  EXPECT_EQ(record(port, "Ana Maria", 105, "ana@escola.br"), 200);
  // Ana with the first address went from 100 to 150, and neither 120 nor 90 lowered it. The other
  // address made a second Ana at 110, and the longer name a third place at 105.
  EXPECT_EQ(everyPlace(), (std::vector<std::string>{"150\tAna", "110\tAna", "105\tAna Maria"}));
}

TEST_P(Protocol, EqualTotalsKeepTheEarlierEntryFirst) {
  auto service = start();
  int port = service->port();
  EXPECT_EQ(record(port, "Ana", 200, "a@x.y"), 200);
  EXPECT_EQ(record(port, "Bia", 200, "b@x.y"), 200);
  EXPECT_EQ(record(port, "Cid", 100, "c@x.y"), 200);
  // Cid reaches 200 last, so comes after the others who had it first.
  EXPECT_EQ(record(port, "Cid", 200, "c@x.y"), 200);
  // Sending an equal total again does not move Ana.
  EXPECT_EQ(record(port, "Ana", 200, "a@x.y"), 200);
  EXPECT_EQ(names(port), (std::vector<std::string>{"Ana", "Bia", "Cid"}));
}

TEST_P(Protocol, ListsTheBestFiveOnly) {
  auto service = start();
  int port = service->port();
  // Out of order on purpose, with each total repeated in the name. 80 and 60 fall off the board
  // but stay stored, which the count of seven at the end confirms.
  const int totals[] = {80, 120, 95, 110, 90, 60, 100};
  for (int i = 0; i < 7; ++i) {
    ASSERT_EQ(record(port, numbered("P", totals[i]), totals[i], "p@x.y"), 200);
  }
  auto rows = board(port);
  std::vector<std::string> got;
  for (const auto& row : rows) got.push_back(row.position + " " + row.nome + " " + row.pontos);
  EXPECT_EQ(got, (std::vector<std::string>{"1º P120 120", "2º P110 110", "3º P100 100", "4º P95 95",
                                           "5º P90 90"}));
  EXPECT_EQ(everyPlace().size(), 7u);
}

// Everything the board shows of the name, decoded, is the name as typed; the board
// that does not decode still shows every row whole, the "#" as %23.
TEST_P(Protocol, ANameWithSignsBlanksAndAccentsComesBackAsTyped) {
  auto service = start();
  int port = service->port();
  const std::string nome = "Zé & Ana = #1 Ñandú";
  ASSERT_EQ(record(port, "Bia", 300, "b@x.y"), 200);
  ASSERT_EQ(record(port, nome, 212, "z@x.y"), 200);
  ASSERT_EQ(record(port, "Cid", 100, "c@x.y"), 200);
  auto rows = board(port);
  EXPECT_EQ(rows[1].nome, "Zé & Ana = %231 Ñandú");
  EXPECT_EQ(decodeEscapes(rows[1].nome), nome);
  EXPECT_EQ(rows[1].pontos, "212");
  EXPECT_EQ(rows[2].nome, "Cid");
  // The full list has the plain "#", so the escape belongs to the listing and the name is stored
  // as typed.
  EXPECT_EQ(everyPlace()[1], "212\t" + nome);
}

struct Refusal {
  const char* what;
  std::string request;  // a whole request line and headers
  int status;
};

// The query goes in as given, so callers write their own escapes; that is what lets a case send a
// broken one such as %G0. The zero length says that no body follows.
std::string post(const std::string& query) {
  return "POST /multi/rank.aspx?" + query + " HTTP/1.1\r\nHost: x\r\nContent-Length: 0\r\n\r\n";
}

TEST_P(Protocol, RefusesAnythingButTheTwoCommandsAndRecordsNothing) {
  auto service = start();
  const std::string ok = "nome=Ana&pontos=212&email=a%40b.c&numero=12345";
  const Refusal refusals[] = {
      {"GET", "GET /multi/rank.aspx?comando=lista_golvix HTTP/1.1\r\nHost: x\r\n\r\n", 405},
      {"another path", "POST /rank.aspx?comando=lista_golvix HTTP/1.1\r\nContent-Length: 0\r\n\r\n",
       404},
      {"no comando", post("tt=1"), 400},
      {"another comando", post("comando=apaga_golvix&" + ok), 400},
      {"a bad escape", post("comando=grav_golvix&" + ok + "&x=%G0"), 400},
      {"not UTF-8", post("comando=grav_golvix&nome=Ana%C3&pontos=212&email=a%40b.c&numero=12345"),
       400},
      {"a parameter twice", post("comando=grav_golvix&" + ok + "&pontos=300"), 400},
      {"no points", post("comando=grav_golvix&nome=Ana&email=a%40b.c&numero=12345"), 400},
      {"0 points", post("comando=grav_golvix&nome=Ana&pontos=0&email=a%40b.c&numero=12345"), 400},
      {"too many points",
       post("comando=grav_golvix&nome=Ana&pontos=" + std::to_string(kMaxPontos + 1) +
            "&email=a%40b.c&numero=12345"),
       400},
      {"a long name",
       post("comando=grav_golvix&nome=" + std::string(31, 'a') +
            "&pontos=212&email=a%40b.c&numero=12345"),
       400},
      {"a control character",
       post("comando=grav_golvix&nome=Ana%0ABia&pontos=212&email=a%40b.c&numero=12345"), 400},
      {"a short number", post("comando=grav_golvix&nome=Ana&pontos=212&email=a%40b.c&numero=1234"),
       400},
      {"a long e-mail",
       post("comando=grav_golvix&nome=Ana&pontos=212&email=" + std::string(255, 'a') +
            "&numero=12345"),
       400},
  };
  for (const Refusal& r : refusals) {
    // A connection of its own for each case, so one refusal cannot affect the next request.
    Connection c(service->port());
    ASSERT_TRUE(c.send(r.request)) << r.what;
    auto reply = c.read();
    ASSERT_TRUE(reply) << r.what;
    EXPECT_EQ(reply->status, r.status) << r.what;
    EXPECT_FALSE(reply->body.empty()) << r.what;
    if (r.status == 405) {
      EXPECT_EQ(reply->headers["allow"], "POST");
    }
  }
  EXPECT_TRUE(everyPlace().empty());
}

TEST_P(Protocol, LimitsRecordingsPerClientAddress) {
  auto service = start({"--record-limit", "3"});
  int port = service->port();
  for (int i = 0; i < 3; ++i) EXPECT_EQ(record(port, numbered("P", i), 100 + i), 200);
  // The name and e-mail are both new, so only the client address, shared with the first three, can
  // count against this one.
  auto reply = postOnce(port, recordTarget("P9", "109", "a@b.c", "12345"));
  ASSERT_TRUE(reply);
  EXPECT_EQ(reply->status, 429);
  // atoi gives 0 for a missing or non-numeric header, so this fails on those as well.
  EXPECT_GE(std::atoi(reply->headers["retry-after"].c_str()), 1);
  // Listing is never limited.
  EXPECT_EQ(names(port).size(), 3u);
}

TEST_P(Protocol, ARestartKeepsEveryEntry) {
  std::vector<std::string> before;
  {
    // The inner scope ends this service before the next one starts on the same database and key.
    auto service = start();
    for (int i = 1; i <= 20; ++i) {
      ASSERT_EQ(record(service->port(), numbered("Jogador ", i), 10 * i), 200);
    }
    before = everyPlace();
    EXPECT_EQ(service->terminate(), 0) << service->errors();
  }
  auto again = start();
  EXPECT_EQ(everyPlace(), before);
  EXPECT_EQ(names(again->port()).front(), "Jogador 20");
}

// Clients record distinct players as fast as they can until the service is stopped;
// every entry that was answered 200 must be there afterwards.
void recordUntilStopped(RankFixture& fixture, golvix::test::RankService& service,
                        const std::function<void()>& stop) {
  std::atomic<int> acknowledged{0};
  std::mutex mutex;
  // Lines in the form everyPlace returns, such as "24<TAB>C2-3", so the two sets compare directly.
  // The clients write it under the mutex; once they are joined it is read without.
  std::set<std::string> kept;
  std::atomic<bool> running{true};
  std::vector<std::thread> clients;
  for (int t = 0; t < 4; ++t) {
    clients.emplace_back([&, t] {
      for (int i = 0; running && i < 2000; ++i) {
        // Client and round make each name unique, so no entry can replace another. For t = 2 and i
        // = 3 the name is "C2-3" and the total 1 + (21 + 2) = 24; the remainder keeps every total
        // between 1 and kMaxPontos.
        std::string nome = numbered(numbered("C", t) + "-", i);
        int pontos = 1 + (i * 7 + t) % kMaxPontos;
        // A request cut off by the stop gives 0 and is not noted: without an answer, the entry may
        // or may not have been stored.
        if (RankFixture::record(service.port(), nome, pontos, "c@x.y") == 200) {
          std::lock_guard lock(mutex);
          kept.insert(std::to_string(pontos) + "\t" + nome);
          acknowledged++;
        }
      }
    });
  }
  // Waits for 60 answers so that the stop falls amid traffic. If they do not come, the deadline
  // ends the wait and the count is checked after the join.
  auto deadline = std::chrono::steady_clock::now() + 20s;
  while (acknowledged < 60 && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(1ms);
  }
  // The stop comes before the flag is cleared, so the clients are still sending when the service
  // goes down. The other way round they could fall silent first, and the test would prove little.
  stop();
  running = false;
  for (auto& c : clients) c.join();
  // Stands after the joins because a failed ASSERT returns at once, and destroying a thread that
  // is still joinable ends the whole program.
  ASSERT_GE(acknowledged.load(), 60);
  std::vector<std::string> stored = fixture.everyPlace();
  std::set<std::string> present(stored.begin(), stored.end());
  std::vector<std::string> lost;
  // Works in one direction only: an entry stored without an answer is no fault. Both ranges must
  // be sorted, which the sets provide.
  std::set_difference(kept.begin(), kept.end(), present.begin(), present.end(),
                      std::back_inserter(lost));
  // The message is evaluated only on failure, when lost has at least one element, so front() is
  // not called on an empty vector.
  EXPECT_TRUE(lost.empty()) << lost.size() << " acknowledged entries lost, e.g. " << lost.front();
}

TEST_P(Protocol, AKillDuringRecordingsLosesNoAcknowledgedEntry) {
  auto service = start();
  recordUntilStopped(*this, *service, [&] { service->kill(); });
}

TEST_P(Protocol, SigtermDuringRecordingsAnswersThemAndStopsCleanly) {
  auto service = start();
  // Starts as something other than 0, so the check below can pass only on what terminate returned.
  int status = -2;
  recordUntilStopped(*this, *service, [&] { status = service->terminate(); });
  EXPECT_EQ(status, 0) << service->errors();
}

TEST_P(Protocol, RemoveTakesOutEveryEntryOfTheName) {
  auto service = start();
  int port = service->port();
  ASSERT_EQ(record(port, "Ana", 200, "a@x.y"), 200);
  ASSERT_EQ(record(port, "Ana", 150, "outra@x.y"), 200);
  ASSERT_EQ(record(port, "Bia", 100, "b@x.y"), 200);
  int status = 0;
  std::string out =
      golvix::test::RankService::runTool({"--remove", "Ana", "--database", database_}, &status);
  EXPECT_EQ(status, 0);
  // Removal goes by name alone: both Anas go, though their e-mail addresses differ.
  EXPECT_EQ(out, "removed 2 entries\n");
  // The running service sees the change made beside it.
  auto deadline = std::chrono::steady_clock::now() + 5s;
  // The tool changed the database from another process, so the service may need a moment to
  // notice; the check after the loop decides.
  while (names(port).size() != 1 && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(20ms);
  }
  EXPECT_EQ(names(port), std::vector<std::string>{"Bia"});
  out = golvix::test::RankService::runTool({"--remove", "Ana", "--database", database_}, &status);
  EXPECT_EQ(out, "no entry has that name\n");
}

TEST_P(Protocol, RefusesToStartWithAnotherKey) {
  {
    auto service = start();
    ASSERT_EQ(record(service->port(), "Ana", 200), 200);
  }
  // The database stays and only the key path changes, so the entry in it was hashed under a key
  // the second service does not have.
  keyFile_ = folder_ + "/another.key";
  golvix::test::RankService::Settings s;
  s.database = database_;
  s.keyFile = keyFile_;
  golvix::test::RankService other(s);
  EXPECT_FALSE(other.started());
  EXPECT_EQ(other.startStatus(), 1);
  EXPECT_NE(other.errors().find("same key file"), std::string::npos) << other.errors();
}

// A file that cannot be opened gives an empty string, so a missing side file adds nothing to the
// search below.
std::string fileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

/// `text` with every run of 64 or more lowercase hexadecimal digits (a keyed
/// hash) made "<hash>", and how many there were. Five given digits turn up in
/// a pair of such hashes by chance about once in ten thousand runs.
std::pair<std::string, int> maskHashes(const std::string& text) {
  auto hex = [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); };
  std::string out;
  int count = 0;
  for (std::size_t i = 0; i < text.size();) {
    std::size_t end = i;
    while (end < text.size() && hex(text[end])) ++end;
    // A run is taken whole, so two hashes with nothing between them would count as one. Shorter
    // runs are copied unchanged.
    if (end - i >= 64) {
      out += "<hash>";
      ++count;
    } else {
      out.append(text, i, std::max(end, i + 1) - i);
    }
    // Steps past the run or, where there is none, past the one character just copied; without the
    // + 1 the loop would stand still there. With "x", 64 digits and "|", i goes 0, 1, 65, 66 and
    // the result is "x<hash>|" with a count of 1.
    i = std::max(end, i + 1);
  }
  return {out, count};
}

TEST_P(Protocol, NeverKeepsOrLogsTheEmailOrTheNumber) {
  const std::string email = "segredo.unico@escola.br";
  const std::string numero = "54321";
  auto service = start();
  ASSERT_EQ(record(service->port(), "Ana", 212, email, numero), 200);
  // A refused recording carries them too.
  ASSERT_EQ(record(service->port(), "Ana\x01", 212, email, numero), 400);
  // Stopped first, so that the files and the log hold all the service will write.
  ASSERT_EQ(service->terminate(), 0);
  std::string stored;
  if (GetParam() == Backend::Sqlite) {
    // SQLite can keep recent pages in the -wal file beside the database, so searching the main
    // file alone could miss them.
    for (const char* suffix : {"", "-wal", "-shm"}) stored += fileBytes(database_ + suffix);
  } else {
    // Casting the whole row to text takes in every column of the table without naming them.
    stored = PgCluster::query(database_, "SELECT t::text FROM rank_entry t");
  }
  // Shows that the search looks at real data: with nothing read, the checks for absence below
  // would pass on an empty string.
  EXPECT_NE(stored.find("Ana"), std::string::npos);
  int hashes = 0;
  std::tie(stored, hashes) = maskHashes(stored);
  EXPECT_GE(hashes, 2) << "the address and the number are kept as keyed hashes";
  // The encoded form is looked for too, since the address may appear that way in a request target.
  for (const std::string& secret : {email, numero, percentEncode(email)}) {
    EXPECT_EQ(stored.find(secret), std::string::npos) << secret;
    EXPECT_EQ(service->errors().find(secret), std::string::npos) << service->errors();
  }
  // Every recording carries this word in its query, so finding it would mean that request targets
  // are logged.
  EXPECT_EQ(service->errors().find("comando"), std::string::npos) << service->errors();
}

INSTANTIATE_TEST_SUITE_P(Backends, Protocol, testing::Values(Backend::Sqlite, Backend::Postgres),
                         backendName);

}  // namespace
}  // namespace rank::test

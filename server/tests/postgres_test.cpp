// What only PostgreSQL brings: instances sharing one database, and a database
// server that can restart under a running service.

#include <gtest/gtest.h>

#include <map>
#include <mutex>
#include <random>
#include <thread>

#include "server/tests/PgCluster.h"
#include "server/tests/RankFixture.h"

namespace rank::test {
namespace {

using namespace std::chrono_literals;

class OnPostgres : public RankFixture {};

TEST_P(OnPostgres, TwoInstancesKeepEveryEntryOnceAndAnswerTheSameTopFive) {
  auto a = start();
  auto b = start();
  const int ports[] = {a->port(), b->port()};
  // 30 players, each recorded several times with different totals through both
  // instances; a player's place must end at the highest total acknowledged.
  std::mutex mutex;
  std::map<std::string, int> best;
  std::vector<std::thread> clients;
  for (int t = 0; t < 8; ++t) {
    clients.emplace_back([&, t] {
      std::mt19937 random(static_cast<unsigned>(t));
      for (int i = 0; i < 25; ++i) {
        std::string nome = numbered("Jogador ", static_cast<int>(random() % 30));
        int pontos = 1 + static_cast<int>(random() % 2400);
        if (RankFixture::record(ports[(t + i) % 2], nome, pontos, "j@x.y") == 200) {
          std::lock_guard lock(mutex);
          best[nome] = std::max(best[nome], pontos);
        } else {
          ADD_FAILURE() << "a recording was refused";
        }
      }
    });
  }
  for (auto& c : clients) c.join();

  std::vector<std::pair<int, std::string>> expected;
  for (const auto& [nome, pontos] : best) expected.emplace_back(pontos, nome);
  std::vector<std::string> places = everyPlace();
  ASSERT_EQ(places.size(), expected.size());
  std::map<std::string, int> stored;
  for (const std::string& line : places) {
    std::size_t tab = line.find('\t');
    EXPECT_TRUE(stored.emplace(line.substr(tab + 1), std::stoi(line.substr(0, tab))).second)
        << "two places for " << line;
  }
  EXPECT_EQ(stored, best);

  std::vector<std::string> topFive;
  for (std::size_t i = 0; i < 5; ++i) topFive.push_back(places[i].substr(places[i].find('\t') + 1));
  // Each instance hears of the other's recordings at once; allow it a moment.
  auto deadline = std::chrono::steady_clock::now() + 5s;
  while ((names(ports[0]) != topFive || names(ports[1]) != topFive) &&
         std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(20ms);
  }
  EXPECT_EQ(names(ports[0]), topFive);
  EXPECT_EQ(names(ports[1]), topFive);
}

TEST_P(OnPostgres, RecordsAgainAtOnceWhenTheDatabaseServerIsBack) {
  auto service = start();
  int port = service->port();
  ASSERT_EQ(record(port, "Ana", 100), 200);
  std::string why;
  ASSERT_TRUE(PgCluster::shared(why)->restart());
  // Every writer's connection is broken now; none may cost a recording.
  for (int i = 0; i < 8; ++i) EXPECT_EQ(record(port, numbered("P", i), 200 + i), 200) << i;
  EXPECT_EQ(names(port).front(), "P7");
}

INSTANTIATE_TEST_SUITE_P(Shared, OnPostgres, testing::Values(Backend::Postgres), backendName);

}  // namespace
}  // namespace rank::test

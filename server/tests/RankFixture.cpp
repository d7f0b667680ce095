/*
 * Gives each test a folder, a key file and a database of its own, for either back end. SetUp()
 * only settles the paths or creates the PostgreSQL database; start() then runs a service on them,
 * and because they stay the same within a test, a second service finds the first one's data. The
 * helpers reach the service over HTTP, except everyPlace(), which runs the command-line tool on
 * the database.
 */
#include "server/tests/RankFixture.h"

#include <filesystem>
#include <sstream>

#include "server/tests/PgCluster.h"

namespace rank::test {

// GoogleTest makes this part of the test's name, where only letters, digits and underscores are
// allowed.
std::string backendName(const testing::TestParamInfo<Backend>& info) {
  return info.param == Backend::Sqlite ? "SQLite" : "PostgreSQL";
}

std::string numbered(std::string prefix, int n) {
  prefix += std::to_string(n);
  return prefix;
}

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// Backend.
void PrintTo(Backend b, std::ostream* os) {
  *os << (b == Backend::Sqlite ? "SQLite" : "PostgreSQL");
}

void RankFixture::SetUp() {
  char pattern[] = "/tmp/golvix-rank-fixture.XXXXXX";
  ASSERT_TRUE(mkdtemp(pattern));
  folder_ = pattern;
  keyFile_ = folder_ + "/rank.key";
  if (GetParam() == Backend::Sqlite) {
    database_ = folder_ + "/rank.sqlite3";
    return;
  }
  std::string why;
  PgCluster* cluster = PgCluster::shared(why);
  // A missing cluster skips the test with the reason, so it does not count as a failure.
  if (!cluster) GTEST_SKIP() << why;
  database_ = cluster->newDatabase();
}

void RankFixture::TearDown() {
  std::error_code ec;
  // Only the folder goes here; a PostgreSQL database stays until its cluster is removed.
  std::filesystem::remove_all(folder_, ec);
}

std::unique_ptr<golvix::test::RankService> RankFixture::start(std::vector<std::string> args) {
  golvix::test::RankService::Settings s;
  s.database = database_;
  s.keyFile = keyFile_;
  s.args = {"--record-limit", "0"};
  s.args.insert(s.args.end(), args.begin(), args.end());
  auto service = std::make_unique<golvix::test::RankService>(s);
  // EXPECT does not end the test, so the caller gets the service even when it did not start.
  EXPECT_TRUE(service->started()) << service->errors();
  return service;
}

int RankFixture::record(int port, const std::string& nome, int pontos, const std::string& email,
                        const std::string& numero) {
  auto reply = postOnce(port, recordTarget(nome, std::to_string(pontos), email, numero));
  // 0 stands for no reply at all, which no HTTP status can be confused with.
  return reply ? reply->status : 0;
}

std::vector<BoardRow> RankFixture::board(int port) {
  auto reply = postOnce(port, listTarget());
  EXPECT_TRUE(reply && reply->status == 200);
  // Five blank rows on failure let callers index the board without checking its size.
  return reply ? boardRows(reply->body) : std::vector<BoardRow>(5);
}

std::vector<std::string> RankFixture::names(int port) {
  std::vector<std::string> out;
  for (const BoardRow& row : board(port)) {
    // Blank rows are dropped, so the result has as many names as the board shows.
    if (!row.nome.empty()) out.push_back(decodeEscapes(row.nome));
  }
  return out;
}

std::vector<std::string> RankFixture::everyPlace() {
  int status = 0;
  std::string text =
      golvix::test::RankService::runTool({"--list", "--database", database_}, &status);
  EXPECT_EQ(status, 0) << text;
  std::vector<std::string> lines;
  std::istringstream in(text);
  // "3<TAB>120<TAB>Ana" is kept as "120<TAB>Ana".
  for (std::string line; std::getline(in, line);) {
    // "place<TAB>points<TAB>name": the place is the line's own order.
    lines.push_back(line.substr(line.find('\t') + 1));
  }
  return lines;
}

}  // namespace rank::test

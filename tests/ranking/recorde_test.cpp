// The ranking screen's total over the four parts and the personal record kept
// for each player name: which value the board is opened with, and what is kept.

#include <gtest/gtest.h>

#include "platform/store/LocalStore.h"
#include "ranking/Rank.h"
#include "ranking/Ranking.h"
#include "records/RegistroAluno.h"
#include "shell/Shell.h"
#include "tests/ranking/RankingFixture.h"

namespace golvix::test {
namespace {

using namespace platform;

// Opens the ranking again and again in one game and compares three things: the total the board is
// opened with, its points, and the record on disk. The record is read through a second LocalStore
// on the game's data directory, so it shows what has really been written and not what the game
// holds in memory. It is read while the first listing is still unanswered, because keeping the
// record must not depend on the service.
class RecordeTest : public RankingTest {
 protected:
  /// The best total kept for a name, read afresh from disk.
  Value recordeGravado(const std::string& nome) {
    ManualClock clock;
    auto store = LocalStore::open(dataDir(), clock, "golvix.sqlite3");
    return store->store(lojaDoRecorde(nome)).get("recorde");
  }
};

TEST_F(RecordeTest, OnlyANewBestTotalIsOfferedAndItIsKeptAtOnce) {
  constexpr std::array<bool, 4> kTodas = {true, true, true, true};
  struct Visita {
    const char* quando;
    std::string nome;
    std::array<double, 4> pontos;
    std::array<bool, 4> finalizadas;
    bool servicoFora;
    double abertoCom;
    Value recordeDepois;
  };
  // The visits build on one another, so their order matters. Ana's first full total, 50 + 61 + 48
  // + 53 = 212, is offered once; repeating it opens the board with 0, and 79 in part 2 raises it
  // to 230. An empty Value means that no record is kept yet.
  const std::vector<Visita> visitas = {
      {"part 4 not finished",
       "Ana",
       {50, 61, 48, 53},
       {true, true, true, false},
       false,
       0,
       Value()},
      {"part 3 finished with 0 points", "Ana", {50, 61, 0, 53}, kTodas, false, 0, Value()},
      {"all four finished, no record yet", "Ana", {50, 61, 48, 53}, kTodas, false, 212, 212},
      {"the same total again", "Ana", {50, 61, 48, 53}, kTodas, false, 0, 212},
      {"part 2 started afresh", "Ana", {50, 0, 48, 53}, {true, false, true, true}, false, 0, 212},
      {"a lower new total", "Ana", {50, 49, 48, 53}, kTodas, false, 0, 212},
      {"a higher new total", "Ana", {50, 79, 48, 53}, kTodas, false, 230, 230},
      {"another name, the service unreachable", "Bia", {50, 61, 48, 53}, kTodas, true, 212, 212},
      {"that name again with the same total", "Bia", {50, 61, 48, 53}, kTodas, false, 0, 212},
      {"the first name kept its own record", "Ana", {50, 79, 48, 53}, kTodas, false, 0, 230},
      {"a name that differs only in case", "ANA", {50, 61, 48, 53}, kTodas, false, 212, 212},
      {"a name with blanks and signs", "Zé & Cia = #1", {50, 61, 48, 53}, kTodas, false, 212, 212},
  };
  for (const Visita& v : visitas) {
    SCOPED_TRACE(v.quando);
    Record r = jogadorCom(v.nome, v.pontos);
    // Replaces the flags set by jogadorCom, so that a single part can be left unfinished.
    for (int n = 1; n <= 4; ++n) r.set(chave("finalizado", n), v.finalizadas[n - 1]);
    if (!tela()) {
      abrirRanking(r);
    } else {
      shell().registroAtual() = r;
      voltarAoRanking();
    }
    ASSERT_NE(quadro(), nullptr);
    EXPECT_EQ(tela()->pontos, v.abertoCom);
    EXPECT_EQ(quadro()->pts, static_cast<std::int64_t>(v.abertoCom));
    // Kept before the service has answered anything.
    ASSERT_EQ(comandoPendente(), "lista_golvix");
    EXPECT_EQ(recordeGravado(v.nome), v.recordeDepois);
    if (v.servicoFora) {
      game().http().answerIoFailure();
      game().frames(1);
      EXPECT_TRUE(erroNaTela());
      EXPECT_EQ(recordeGravado(v.nome), v.recordeDepois) << "kept whatever the outcome";
    }
  }
  // Read again after all visits, to show that no later name overwrote an earlier one: "Ana" and
  // "ANA" keep separate records.
  EXPECT_EQ(recordeGravado("Ana"), Value(230));
  EXPECT_EQ(recordeGravado("ANA"), Value(212));
  EXPECT_EQ(recordeGravado("Bia"), Value(212));
}

}  // namespace
}  // namespace golvix::test

// The score card, filled from the current player's record.

#include <gtest/gtest.h>

#include "platform/display/Clip.h"
#include "platform/display/TextField.h"
#include "records/RegistroAluno.h"
#include "shell/Shell.h"
#include "tests/support/PlayerScreens.h"

namespace golvix::test {
namespace {

using namespace platform;

// Fills the score card from one stored player and checks what each of the four parts shows, then
// the total and the trophy that follow from them. A test describes its parts as Part values, which
// open() writes into a record, or builds the record itself and hands it to openRecord(). Both ways
// store the player, start the game and click through to the card. The defaults describe a part
// never played: no points, an empty text as time, and three stars that must stay dark.
struct Part {
  double pontos = 0;
  Value tempo = "";
  bool finalizado = false;
  int estrelas = 3;
};

class ScoreTest : public PlayerScreensTest {
 protected:
  // Keys count the parts from 1 while the array counts from 0, hence n - 1. An empty list gives
  // four default parts.
  void open(const std::array<Part, 4>& parts) {
    Record ana = jogador("Ana");
    for (int n = 1; n <= 4; ++n) {
      const Part& p = parts[n - 1];
      ana.set(chave("pontosGanho", n), p.pontos);
      ana.set(chave("tempoFase", n), p.tempo);
      ana.set(chave("finalizado", n), p.finalizado);
      ana.set(chave("estrela", n), p.estrelas);
    }
    openRecord(ana);
  }
  void openRecord(const Record& ana) {
    gravarJogadores(dataDir(), {ana});
    startGame();
    game().run("click mcBarra\nclick btnAvancar\nclick score\nframes 1");
    ASSERT_EQ(loadedModule(), "score");
    // lit() asks for full alpha and full scale, so a star read in the middle of its tween would
    // pass for a dark one.
    game().wait(3100);  // the stars' tweens end
  }
  std::string shown(const std::string& name) { return game().text(name); }
  // Frame 1 is the tick and frame 2 the box without it. A missing clip gives 0, which matches
  // neither.
  int check(int n) {
    auto* c = dynamic_cast<Clip*>(game().stage().find("btnCheck" + std::to_string(n)));
    return c ? c->currentFrame() : 0;
  }
  // All three values must be exactly 1; a star or a fundo that cannot be found counts as dark.
  bool lit(int n, int k) {
    Element* s = game().stage().find("mcEstrela" + std::to_string(n) + "_" + std::to_string(k));
    Element* f = s ? s->find("fundo") : nullptr;
    return f && f->alpha() == 1 && f->scaleX() == 1 && f->scaleY() == 1;
  }
  // Gives the number of the one trophy at full alpha, 0 when there is none, and -1 when more than
  // one is lit, so that two trophies can never pass for a valid one.
  int trophy() {
    int lit = 0;
    for (int t = 1; t <= 3; ++t)
      if (game().stage().find("trofeu" + std::to_string(t))->alpha() == 1) lit = lit ? -1 : t;
    return lit;
  }
  int starsLit() {
    int n = 0;
    for (int p = 1; p <= 4; ++p)
      for (int k = 1; k <= 3; ++k) n += lit(p, k);
    return n;
  }
};

TEST_F(ScoreTest, ANewPlayerShowsNothingWon) {
  open({});
  for (int n = 1; n <= 4; ++n) {
    EXPECT_EQ(shown("pontos" + std::to_string(n)), "------");
    EXPECT_EQ(shown("tempo" + std::to_string(n)), "") << "the empty text shows as empty";
    EXPECT_EQ(check(n), 2);
  }
  EXPECT_EQ(shown("pontuacaoFinal"), "0");
  EXPECT_EQ(shown("nomeAluno"), "Ana");
  EXPECT_EQ(starsLit(), 0) << "a new record's three stars never show";
  EXPECT_EQ(trophy(), 0);
}

TEST_F(ScoreTest, EachPartShowsWhereItStands) {
  // The first part has Value() as its time, which is no value at all, where the default Part has
  // the empty text; the card shows the two differently.
  open({Part{0, Value(), false, 3},     // started afresh, not played
        Part{40, "00:31:4", false, 2},  // in progress
        Part{88, "00:12:0", true, 2},   // finished with points
        Part{0, "00:00:0", true, 1}});  // finished with no points
  EXPECT_EQ(shown("pontos1"), "------");
  EXPECT_EQ(shown("tempo1"), "------") << "no value is shown as dashes, unlike the empty text";
  EXPECT_EQ(check(1), 2);
  EXPECT_EQ(shown("pontos2"), "40");
  EXPECT_EQ(shown("tempo2"), "00:31:4");
  EXPECT_EQ(check(2), 2);
  EXPECT_FALSE(lit(2, 1)) << "stars of an unfinished part stay dark";
  EXPECT_EQ(shown("pontos3"), "88");
  EXPECT_EQ(check(3), 1);
  EXPECT_TRUE(lit(3, 1));
  EXPECT_TRUE(lit(3, 2));
  EXPECT_FALSE(lit(3, 3));
  EXPECT_EQ(shown("pontos4"), "------");
  EXPECT_EQ(check(4), 2) << "a tick needs points";
  EXPECT_TRUE(lit(4, 1)) << "yet the stars of a finished part light up";
  // 40 points of the part in progress and 88 of the finished one.
  EXPECT_EQ(shown("pontuacaoFinal"), "128");
  EXPECT_EQ(trophy(), 0);
}

TEST_F(ScoreTest, TheTotalCountsUnfinishedParts) {
  // Neither part with points is finished, and still 40 + 25 are added.
  open({Part{40}, Part{25}, Part{0}, Part{0}});
  EXPECT_EQ(shown("pontuacaoFinal"), "65");
}

TEST_F(ScoreTest, TheTrophyIsTheLowestStarCountOfFourFinishedParts) {
  struct Case {
    std::array<int, 4> estrelas;
    int trofeu;
  };
  // The lowest count decides: 3, 2, 3, 1 gives trophy 1. In the last row the lowest is 3, yet the
  // 9 alone is enough to leave the player without a trophy.
  const Case cases[] = {{{3, 2, 3, 1}, 1},
                        {{2, 3, 2, 2}, 2},
                        {{3, 3, 3, 3}, 3},
                        {{3, 0, 3, 3}, 0},
                        {{3, 3, 3, 9}, 0}};  // a count no phase can earn wins nothing
  for (const auto& c : cases) {
    std::array<Part, 4> parts;
    // The points are 50, 51, 52 and 53, which add up to the 206 expected below for every case.
    for (int n = 0; n < 4; ++n) parts[n] = Part{50.0 + n, "00:10:0", true, c.estrelas[n]};
    open(parts);
    EXPECT_EQ(trophy(), c.trofeu) << c.estrelas[0] << c.estrelas[1] << c.estrelas[2]
                                  << c.estrelas[3];
    EXPECT_EQ(shown("pontuacaoFinal"), "206");
    wipe();
  }
}

TEST_F(ScoreTest, StoredNumbersTheGameNeverWritesShowAsNoValue) {
  Record ana = jogador("Ana");
  // In order: far below zero, one more than 32 unsigned bits can hold, not a whole number, and a
  // normal count to compare with. The star counts below have only their first value in range.
  const Value pontos[] = {-1.7e308, 4294967296.0, 2.5, 40};
  const Value estrelas[] = {2, 7, -1, 1e300};
  for (int n = 1; n <= 4; ++n) {
    ana.set(chave("pontosGanho", n), pontos[n - 1]);
    ana.set(chave("estrela", n), estrelas[n - 1]);
    ana.set(chave("finalizado", n), true);
    ana.set(chave("tempoFase", n), "00:10:0");
  }
  // Set after the loop, which would otherwise write a normal time over it. A number stands here
  // where a text belongs.
  ana.set("tempoFase1", -1.7e308);
  openRecord(ana);
  for (int n = 1; n <= 3; ++n) {
    EXPECT_EQ(shown("pontos" + std::to_string(n)), "------") << pontos[n - 1].asNumber();
    EXPECT_EQ(check(n), 2) << "no tick without points that can be read";
  }
  EXPECT_EQ(shown("tempo1"), "------");
  EXPECT_EQ(shown("pontos4"), "40");
  // Part 4 keeps its tick although its star count cannot be read: the tick depends on the points
  // and the finished flag.
  EXPECT_EQ(check(4), 1);
  EXPECT_EQ(shown("pontuacaoFinal"), "40") << "only the points that can be read count";
  EXPECT_TRUE(lit(1, 1) && lit(1, 2) && !lit(1, 3)) << "a readable star count lights its stars";
  EXPECT_EQ(starsLit(), 2);
  EXPECT_EQ(trophy(), 0);
}

TEST_F(ScoreTest, NoTrophyWhileAPartIsUnfinished) {
  open({Part{50, "00:10:0", true, 3}, Part{50, "00:10:0", true, 3}, Part{50, "00:10:0", true, 3},
        Part{50, "00:10:0", false, 3}});
  EXPECT_EQ(trophy(), 0);
  // Three finished parts with three stars each; the three stars of the unfinished part are not
  // among them.
  EXPECT_EQ(starsLit(), 9);
}

}  // namespace
}  // namespace golvix::test

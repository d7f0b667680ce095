// Draws the ranking as a child sees it. The pictures go to
// $GOLVIX_SCREENSHOTS_DIR when it is set (docs/ holds the ones in the README).

#include <gtest/gtest.h>

#include "tests/ranking/RankingFixture.h"

namespace golvix::test {
namespace {

TEST_F(RankingTest, TheBoardItsNewEntryAndItsErrorBoxDrawAtFullSize) {
  TempDir tmp;
  std::filesystem::path out = screenshotDir(tmp);
  std::vector<std::string> shots;
  auto shot = [&](const std::string& name) {
    game().run("screenshot " + (out / name).string());
    shots.push_back(name);
  };

  // The board before and after Maria's 255 earns her fourth place.
  const std::array<std::string, 3> pedro = {"1º", "Pedro Henrique Albuquerque de Souza Lima",
                                            "298"},
                                   ana = {"2º", "Ana Clara", "276"},
                                   joao = {"3º", "João Pedro", "262"};
  abrirRanking(jogadorCom("Maria Eduarda", {62, 58, 71, 64}));
  game().http().answer(listagem(
      {pedro, ana, joao, {"4º", "Luísa Gonçalves", "249"}, {"5º", "Rafael dos Santos", "231"}}));
  game().run("frames 2");
  shot("ranking.png");
  game().http().answer("ok");
  game().http().answer(listagem(
      {pedro, ana, joao, {"4º", "Maria Eduarda", "255"}, {"5º", "Luísa Gonçalves", "249"}}));
  game().run("frames 2");
  shot("ranking-recorde.png");

  voltarAoRanking();
  game().http().answerIoFailure();
  game().run("frames 2");
  shot("ranking-erro.png");
  expectStagePngs(out, shots);
}

}  // namespace
}  // namespace golvix::test

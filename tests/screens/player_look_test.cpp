// Draws the player screens as a child sees them. The pictures go to
// $GOLVIX_SCREENSHOTS_DIR when it is set (docs/ holds the ones in the README).

#include <gtest/gtest.h>

#include "records/RegistroAluno.h"
#include "tests/support/PlayerScreens.h"

namespace golvix::test {
namespace {

using namespace platform;

TEST_F(PlayerScreensTest, RegistrationStartContinueAndScoreCardDrawAtFullSize) {
  TempDir tmp;
  std::filesystem::path out = screenshotDir(tmp);
  Record ana = jogador("Ana Clara", "ana@escola.br");
  for (int n = 1; n <= 4; ++n) {
    ana.set(chave("pontosGanho", n), 180 + 17 * n);
    ana.set(chave("tempoFase", n), "00:3" + std::to_string(n) + ":5");
    ana.set(chave("finalizado", n), true);
    ana.set(chave("estrela", n), 3);
  }
  ana.set("fase3", 2);
  gravarJogadores(dataDir(), {ana, jogador("João Pedro"), jogador("Luísa Gonçalves")});
  startGame();
  std::vector<std::string> shots;
  auto shot = [&](const std::string& name) {
    game().run("screenshot " + (out / name).string());
    shots.push_back(name);
  };
  typeInto("txtNome", "Bia");
  typeInto("txtNumero", "2024");
  typeInto("txtEmail", "bia.souza@");
  shot("cadastro.png");
  game().run("click mcBarra[1]\nclick btnAvancar\nclick btnMultiplicacao\nframes 2");
  shot("start-continue.png");
  game().run("click btnHome\nclick score\nframes 1\nwait 3100");
  shot("placar.png");
  expectStagePngs(out, shots);
}

}  // namespace
}  // namespace golvix::test

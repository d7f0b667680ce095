// Draws the shell's screens and dialogs as a player sees them. The pictures go
// to $GOLVIX_SCREENSHOTS_DIR when it is set (docs/ holds the ones shown in the
// README); otherwise to a temporary folder.

#include <gtest/gtest.h>

#include "platform/display/TextField.h"
#include "shell/Shell.h"
#include "tests/support/ShellFixture.h"

namespace golvix::test {
namespace {

using namespace platform;

TEST_F(ShellTest, MenuAndDialogsDrawAtFullSize) {
  TempDir tmp;
  std::filesystem::path out = screenshotDir(tmp);
  Shell& s = startShell();
  s.nomeDigitado = "Maria Eduarda";
  game().click("btnFechar");
  if (s.textoBemVindo) s.textoBemVindo->setText("Maria Eduarda");
  std::vector<std::string> shots;
  auto shot = [&](const std::string& name) {
    game().run("frames 2\nscreenshot " + (out / name).string());
    shots.push_back(name);
  };
  shot("menu.png");
  s.valor_parte = 3;
  s.valor_fase = 1;
  s.telaInstrucoes();
  shot("instrucoes.png");
  auto* texto = s.mcTelaInstrucao->childAs<TextField>("texto");
  ASSERT_NE(texto, nullptr);
  EXPECT_GT(texto->maxScrollV(), 1) << "the instructions are longer than the dialog";
  texto->setScrollV(texto->maxScrollV());
  shot("instrucoes-regras.png");
  game().click("btnOK");
  game().frames(1);
  s.funcaoErro();
  shot("caixa-erro.png");
  game().click("btnOK");
  s.removerEscolhaFases();
  s.telaParabens();
  shot("parabens.png");
  expectStagePngs(out, shots);
}

}  // namespace
}  // namespace golvix::test

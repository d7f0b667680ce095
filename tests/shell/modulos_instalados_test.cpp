// The game as installed: every screen the game can ask for, by the path it
// asks for it, is there and builds, with every piece of its library the code
// makes at run time, and a behaviour bound to its name. Tests of single screens
// may use fixtures; this one keeps the shipped game whole.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "match/Banco.h"
#include "platform/module/ModuleLoader.h"
#include "tests/support/TestGame.h"

namespace golvix::test {
namespace {

using namespace platform;

struct Modulo {
  std::string caminho;
  std::vector<std::string> simbolos;
};

// Appended in place: GCC 12 can take `"literal" + std::to_string(n)` for a
// write past the end of the string (a false warning, and -Werror).
std::string numerado(const char* prefixo, int n) {
  std::string nome = prefixo;
  nome += std::to_string(n);
  return nome;
}

std::vector<Modulo> modulosDoJogo() {
  std::vector<Modulo> m = {
      {"abertura", {}},
      {"main", {"telaEspera", "instrucoes", "caixaErro", "parabens"}},
      {"TelaCadastro", {"mcBarra", "telaConfirmacao"}},
      {"start_continue", {"telaConfirmacao"}},
      {"score", {}},
      {"ranking", {"rank", "telaErro"}},
  };
  for (int n = 1; n <= 4; ++n) {
    std::string parte = "parte" + std::to_string(n);
    // Each phase asks for the kick animation beside it.
    m.push_back({parte + "/Golvix_tela_de_jogo", {}});
    for (int f = 1; f <= 4; ++f) {
      Modulo fase{parte + "/" + parte + "_fase" + std::to_string(f), {}};
      if (n == 4 && f == 3)
        for (int q = 11; q <= 30; ++q) fase.simbolos.push_back(numerado("fase3_alternativa", q));
      if (n == 4 && f == 4)
        for (int q = 26; q <= 30; ++q) fase.simbolos.push_back(numerado("fase4_alternativa", q));
      m.push_back(fase);
    }
  }
  return m;
}

TEST(InstalledGame, EveryScreenTheGameAsksForIsThereAndBuilds) {
  TestGame game;
  ModuleLoader& loader = game.rt().loader();
  for (const Modulo& m : modulosDoJogo()) {
    std::string error;
    auto data = loader.data(loader.assetsRoot() / (m.caminho + ".json"), &error);
    ASSERT_NE(data, nullptr) << m.caminho << ": " << error;
    EXPECT_TRUE(game.rt().behaviours().contains(data->behaviour))
        << m.caminho << ": no behaviour '" << data->behaviour << "'";
    EXPECT_NE(loader.build(*data, data->root), nullptr) << m.caminho;
    for (const std::string& s : m.simbolos)
      EXPECT_NE(loader.createSymbol(*data, s), nullptr) << m.caminho << ": symbol " << s;
    if (data->behaviour == "fase") {
      auto banco = lerBanco(loader.assetsRoot() / (m.caminho + ".banco.json"), &error);
      EXPECT_TRUE(banco.has_value()) << m.caminho << ": " << error;
    }
  }
}

}  // namespace
}  // namespace golvix::test

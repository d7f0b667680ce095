// A whole part of each operation in the real program, driven as another program
// would: each question is read off the screen, its right card worked out from
// the texts (or, for a picture, from the division the picture was drawn from),
// and clicked, through the four phases and their dialogs to the part's closing
// message; then the stored record says the part was finished.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "match/Banco.h"
#include "tests/support/LiveGame.h"
#include "tests/support/TestGame.h"
#include "tools/bancos/Pergunta.h"

namespace golvix::test {
namespace {

namespace fs = std::filesystem;

/// What a question shows: the panel, the four cards left to right, the picture.
struct NaTela {
  std::string painel;
  std::vector<std::string> cartoes;
  std::string figura;  ///< the name of the picture's symbol, e.g. "fase3_alternativa11"
};

NaTela lerTela(LiveGame& game) {
  NaTela t;
  std::vector<std::pair<int, std::string>> cartoes;
  for (const auto& j : game.shown()) {
    std::string name = j["name"], path = j["path"];
    if (name == "textoPergunta") t.painel = j["text"];
    if (name.rfind("fase", 0) == 0 && name.find("_alternativa") != std::string::npos)
      t.figura = name;
    auto at = path.find("/alternativa");
    if (name == "texto" && at != std::string::npos)
      cartoes.emplace_back(path[at + 12] - '0', j["text"]);
  }
  std::sort(cartoes.begin(), cartoes.end());
  for (auto& [k, texto] : cartoes) t.cartoes.push_back(texto);
  return t;
}

/// The one card that answers right, or "" (with the reason) when none or two do.
std::string cartaoCerto(const NaTela& t, const Figura* figura, std::string* porque) {
  std::vector<std::string> certos;
  for (std::size_t i = 0; i < t.cartoes.size(); ++i) {
    std::vector<std::string> respostas{t.cartoes[i]};
    for (std::size_t k = 0; k < t.cartoes.size(); ++k)
      if (k != i) respostas.push_back(t.cartoes[k]);
    bancos::Pergunta p;
    if (auto erro = bancos::analisar(0, t.painel, respostas, figura, p)) {
      *porque = *erro;
      return "";
    }
    if (p.certa(0)) certos.push_back(t.cartoes[i]);
  }
  if (certos.size() != 1) *porque = std::to_string(certos.size()) + " cards answer right";
  return certos.size() == 1 ? certos[0] : "";
}

struct Parte {
  int numero;
  const char* botao;
};

class WholePart : public ::testing::TestWithParam<Parte> {};

TEST_P(WholePart, FromItsFirstPhaseToTheClosingMessageWithEveryAnswerRight) {
  const Parte parte = GetParam();
  const std::string n = std::to_string(parte.numero);
  TempDir data;
  LiveGame game(data.path());
  ASSERT_TRUE(game.running());
  for (const std::string& c : std::vector<std::string>{
           "frames 200", "click btStart", "frames 3", "click txtNome", "type Iara Souza",
           "click txtNumero", "type 31", "click txtEmail", "type iara@escola.br",
           "click btnAvancar", "frames 1", std::string("click ") + parte.botao, "frames 2",
           "click btnStart", "frames 2", "click btnOK", "frames 2"})
    game.run(c);

  int total = 0;
  for (int fase = 1; fase <= 4; ++fase) {
    std::string lugar = "part " + n + " phase " + std::to_string(fase);
    std::string banco;
    auto lido = lerBanco(fs::path(GOLVIX_DEFAULT_ASSETS) / ("parte" + n) /
                             ("parte" + n + "_fase" + std::to_string(fase) + ".banco.json"),
                         &banco);
    ASSERT_TRUE(lido) << lugar << ": " << banco;
    std::string relogio;
    for (int q = 1; q <= 30; ++q) {
      NaTela t = lerTela(game);
      ASSERT_EQ(t.cartoes.size(), 4u) << lugar << " question " << q;
      const Figura* figura = nullptr;
      if (!t.figura.empty()) {
        int k = std::stoi(t.figura.substr(t.figura.find("_alternativa") + 12));
        ASSERT_EQ(k, q) << lugar << ": the picture of another question";
        ASSERT_TRUE(lido->figuras[static_cast<std::size_t>(k)]) << lugar << " question " << q;
        figura = &*lido->figuras[static_cast<std::size_t>(k)];
      }
      std::string porque;
      std::string certo = cartaoCerto(t, figura, &porque);
      ASSERT_FALSE(certo.empty()) << lugar << " question " << q << " \"" << t.painel
                                  << "\": " << porque;
      game.run("click-text " + certo);
      if (q == 30) relogio = game.text("textoTimer");
      game.run("wait 3600");  // the kick, then its 700 ms
    }
    ASSERT_EQ(relogio.size(), 7u) << lugar;
    int segundos = std::stoi(relogio.substr(3, 2)), decimos = std::stoi(relogio.substr(6));
    total += 90 + (decimos == 0 ? segundos - 1 : segundos);
    if (parte.numero == 2 && fase == 2) game.run("click btnContinuar");  // the congratulations
    if (fase < 4) {
      game.run("click btnOK");
      game.run("frames 2");
    }
  }
  std::string mensagem;
  for (const auto& j : game.shown()) {
    std::string path = j["path"];
    if (path.size() >= 16 && path.compare(path.size() - 16, 16, "instrucoes/texto") == 0)
      mensagem = j["text"];
  }
  EXPECT_EQ(mensagem, "Parabéns pela conquista!!!") << "three stars in the last phase";
  game.run("click btnOK");

  auto lines = game.run("store quimbo_futebol_zon");
  ASSERT_FALSE(lines.empty());
  auto stored = nlohmann::json::parse(lines[0], nullptr, false);
  ASSERT_TRUE(stored.contains("pontuacao"));
  const auto& registro = stored["pontuacao"][1];
  EXPECT_EQ(registro["nomeAluno"], "Iara Souza");
  EXPECT_EQ(registro["finalizado" + n], true);
  EXPECT_EQ(registro["fase" + n], 1) << "the closing message starts the part over";
  EXPECT_EQ(registro["estrela" + n], 3);
  EXPECT_EQ(registro["pontosGanho" + n], total);
  game.run("exit");
  EXPECT_EQ(game.finish(), 0);
}

INSTANTIATE_TEST_SUITE_P(EachOperation, WholePart,
                         ::testing::Values(Parte{1, "btnAdicao"}, Parte{2, "btnSubtracao"},
                                           Parte{3, "btnMultiplicacao"}, Parte{4, "btnDivisao"}),
                         [](const auto& info) {
                           return "parte" + std::to_string(info.param.numero);
                         });

}  // namespace
}  // namespace golvix::test

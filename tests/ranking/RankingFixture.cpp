/*
 * Supplies what the ranking screen's tests share: player records, server reply texts, a reader for
 * request addresses and a fixture that drives the game by scripted clicks. The constructor puts
 * the test address in the settings before the game starts. abrirRanking then saves the player,
 * starts the game and walks to the screen, so it comes before voltarAoRanking, which only goes
 * home and back. The reading methods return plain values, with a stand-by value when the screen or
 * element is not there.
 */
#include "tests/ranking/RankingFixture.h"

#include "platform/display/Clip.h"
#include "platform/display/TextField.h"
#include "ranking/EnderecoBase.h"
#include "ranking/Rank.h"
#include "ranking/Ranking.h"
#include "records/RegistroAluno.h"

namespace golvix::test {

using namespace platform;

// Keys are numbered 1 to 4 while the array counts from 0; all four share the one finalizadas flag.
Record jogadorCom(const std::string& nome, std::array<double, 4> pontos, bool finalizadas) {
  Record r = jogador(nome, "aluno@escola.br", "00042");
  for (int n = 1; n <= 4; ++n) {
    r.set(chave("pontosGanho", n), pontos[n - 1]);
    r.set(chave("finalizado", n), finalizadas);
  }
  return r;
}

// A row {"1", "Ana", "30"} gives "ranking#1|x|Ana|30", and no rows give just "ranking". Nothing is
// escaped, so # or | inside a value would read as a separator.
std::string listagem(const std::vector<std::array<std::string, 3>>& linhas) {
  std::string body = "ranking";
  for (const auto& [posicao, nome, pontos] : linhas)
    body += "#" + posicao + "|x|" + nome + "|" + pontos;
  return body;
}

// Only values are decoded; keys stay as written and a + stays a +. A repeated key keeps its last
// value, and a key without = gets an empty one.
std::map<std::string, std::string> consulta(const std::string& url) {
  std::map<std::string, std::string> out;
  // Setting bit 0x20 lowers the letter, so B and b both give 11. Expects a hex digit.
  auto hex = [](char c) { return c <= '9' ? c - '0' : (c | 0x20) - 'a' + 10; };
  auto decode = [&](std::string_view s) {
    std::string d;
    for (std::size_t i = 0; i < s.size(); ++i) {
      // An escape cut short at the end of the text is copied as it stands.
      if (s[i] == '%' && i + 2 < s.size()) {
        d += static_cast<char>(hex(s[i + 1]) * 16 + hex(s[i + 2]));
        i += 2;
      } else {
        d += s[i];
      }
    }
    return d;
  };
  std::string_view q(url);
  // Without a ? the npos + 1 wraps to 0, so the whole text is read as the query.
  q.remove_prefix(std::min(q.size(), q.find('?') + 1));
  while (!q.empty()) {
    auto amp = q.find('&');
    std::string_view par = q.substr(0, amp);
    auto eq = par.find('=');
    out[std::string(par.substr(0, eq))] =
        eq == std::string_view::npos ? "" : decode(par.substr(eq + 1));
    if (amp == std::string_view::npos) break;
    q.remove_prefix(amp + 1);
  }
  return out;
}

RankingTest::RankingTest() {
  TestGameOptions o;
  o.settings.set(kAjusteEnderecoRanking, kEnderecoDeTeste);
  useOptions(std::move(o));
}

void RankingTest::abrirRanking(const Record& j) {
  gravarJogadores(dataDir(), {j});
  startGame();
  game().run("click mcBarra[1]\nclick btnAvancar\nclick ranking\nframes 1");
  // A failed ASSERT leaves only this helper; the calling test carries on.
  ASSERT_EQ(loadedModule(), "ranking");
}

void RankingTest::voltarAoRanking() {
  irParaCasa();
  game().run("click ranking\nframes 1");
  ASSERT_EQ(loadedModule(), "ranking");
}

void RankingTest::irParaCasa() {
  game().run("click btnHome\nframes 1");
}

Ranking* RankingTest::tela() {
  return screen<Ranking>();
}

Rank* RankingTest::quadro() {
  return tela() ? tela()->rank() : nullptr;
}

std::string RankingTest::campo(const std::string& nome) {
  Element* q = quadro() ? quadro()->quadro() : nullptr;
  auto* f = q ? q->findAs<TextField>(nome) : nullptr;
  // The marker tells a missing field from one that is there but empty.
  return f ? f->text() : std::string("(sem campo)");
}

std::vector<std::string> RankingTest::linhas() {
  std::vector<std::string> out;
  for (int k = 1; k <= 5; ++k) {
    const std::string n = std::to_string(k);
    out.push_back(campo("r" + n) + "|" + campo("n" + n) + "|" + campo("p" + n));
  }
  return out;
}

bool RankingTest::erroNaTela() {
  return game().shownElement("telaErro") != nullptr;
}

// Frames count from 1, so 0 can only mean that no loader clip is shown.
int RankingTest::quadroDoLoader() {
  auto* loader = dynamic_cast<Clip*>(game().shownElement("mcLoader"));
  return loader ? loader->currentFrame() : 0;
}

// Empty both when there is no request at i and when that request has no comando.
std::string RankingTest::comandoPendente(std::size_t i) {
  if (game().http().pendingCount() <= i) return "";
  return consulta(game().http().pendingUrl(i))["comando"];
}

}  // namespace golvix::test

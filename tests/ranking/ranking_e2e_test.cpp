// The real program, headless and driven by a script, against a small ranking
// service on 127.0.0.1: a child who finished all four parts opens the ranking,
// beats the fifth place, and sees the new entry listed.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <mutex>
#include <thread>

#include "tests/ranking/RankingFixture.h"
#include "tests/support/LiveGame.h"
#include "tests/support/LocalHttpServer.h"

namespace golvix::test {
namespace {

using namespace std::chrono_literals;

// Keeps entries in memory and answers the two commands the board knows.
class ServicoDeTeste {
 public:
  // The fifth entry holds 200 and the fourth 230, so the test's 212 can land in fifth place and
  // nowhere else.
  ServicoDeTeste() {
    entradas_ = {{"Ana", 300}, {"Bia", 280}, {"Caio", 250}, {"Davi", 230}, {"Eva", 200}};
  }
  // The lock covers all use of entradas_. The path is checked before the command, so a request to
  // a wrong address gets a 404 and cannot add an entry.
  ServerReply responder(const std::string& alvo) {
    auto q = consulta(alvo);
    std::lock_guard lock(mutex_);
    if (alvo.rfind("/multi/rank.aspx?", 0) != 0) return answer("não encontrado", 404);
    if (q["comando"] == "grav_golvix") {
      // New entries go at the end; the next listing sorts them. The sort is stable, so on equal
      // points the earlier entry stays ahead.
      entradas_.emplace_back(q["nome"], std::stoi(q["pontos"]));
      return answer("ok");
    }
    std::stable_sort(entradas_.begin(), entradas_.end(),
                     [](const auto& a, const auto& b) { return a.second > b.second; });
    std::vector<std::array<std::string, 3>> linhas;
    for (std::size_t i = 0; i < entradas_.size() && i < 5; ++i)
      linhas.push_back(
          {std::to_string(i + 1) + "º", entradas_[i].first, std::to_string(entradas_[i].second)});
    // The page after the listing carries a # of its own, which the board must not take for another
    // row.
    return answer(listagem(linhas) + "<!DOCTYPE html><html><body>#fim</body></html>");
  }

 private:
  std::mutex mutex_;
  std::vector<std::pair<std::string, int>> entradas_;
};

TEST(RankingE2e, AChildBeatsTheFifthPlaceAndSeesTheEntryListed) {
  keepProxiesOffLoopback();
  ServicoDeTeste servico;
  // The handler refers to servico, so servico is declared first and outlives the server.
  LocalHttpServer servidor([&](const std::string& alvo) { return servico.responder(alvo); });
  TempDir data;
  // The player has to be on disk before the game starts and lists the players. The parts add up to
  // 212.
  gravarJogadores(data.path(), {jogadorCom("Zé & Lu", {50, 61, 48, 53})});

  LiveGame game(data.path(), {"--ranking-url", servidor.url("/")});
  ASSERT_TRUE(game.running());
  game.toMenuAsFirstListed();
  game.run("click ranking");

  // The network runs in real time while the script's clock moves only when told.
  auto listado = [&] {
    for (const auto& j : game.shown())
      if (j.value("name", "") == "n5" && j.value("text", "") == "Zé & Lu") return true;
    return false;
  };
  const auto fim = std::chrono::steady_clock::now() + 10s;
  bool visto = false;
  // Checking comes before the clock, so an entry that shows up on the last pass still counts. Each
  // pass gives the game one frame and the network 10 ms of real time.
  while (!(visto = listado()) && std::chrono::steady_clock::now() < fim) {
    game.run("frames 1");
    std::this_thread::sleep_for(10ms);
  }
  ASSERT_TRUE(visto) << "the new entry is not listed";
  EXPECT_EQ(game.text("p5"), "212") << "Eva's 200 dropped out";
  EXPECT_EQ(game.text("n4"), "Davi");
  std::vector<std::string> nomes;
  for (const auto& j : game.shown()) nomes.push_back(j.value("name", ""));
  auto mostrado = [&](const char* n) { return std::count(nomes.begin(), nomes.end(), n) > 0; };
  EXPECT_TRUE(mostrado("marca5")) << "the child's own row is marked";
  EXPECT_FALSE(mostrado("marca4"));
  EXPECT_FALSE(mostrado("telaErro"));
  EXPECT_FALSE(mostrado("mcLoader"));

  const auto alvos = servidor.targets();
  ASSERT_EQ(alvos.size(), 3u) << "list, record, list again";
  EXPECT_EQ(consulta(alvos[0])["comando"], "lista_golvix");
  // Compares the beginning alone, because the stamp after tt= depends on the moment of sending.
  EXPECT_EQ(
      alvos[1].rfind("/multi/rank.aspx?comando=grav_golvix&nome=Z%C3%A9%20%26%20Lu&pontos=212&"
                     "email=aluno%40escola.br&numero=00042&tt=",
                     0),
      0u)
      << alvos[1];
  EXPECT_EQ(consulta(alvos[2])["comando"], "lista_golvix");
  for (const auto& cabeca : servidor.heads()) EXPECT_EQ(cabeca.rfind("POST ", 0), 0u);

  // The personal record is kept in the player's own store, apart from the service's list.
  const auto loja = game.run("store recorde_Zé & Lu");
  ASSERT_EQ(loja.size(), 1u);
  EXPECT_NE(loja[0].find("\"recorde\":212"), std::string::npos) << loja[0];
  game.run("click btnHome");
  game.run("exit");
  EXPECT_EQ(game.finish(), 0);
}

}  // namespace
}  // namespace golvix::test

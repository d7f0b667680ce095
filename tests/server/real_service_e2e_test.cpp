// The real game, headless and driven by a script, against the real ranking service
// build/golvix-rank on 127.0.0.1: a child who finished all four parts, with a name
// full of signs, blanks and accents, enters the top five.

#include <curl/curl.h>
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "tests/ranking/RankingFixture.h"
#include "tests/support/Jogadores.h"
#include "tests/support/LiveGame.h"
#include "tests/support/LocalHttpServer.h"
#include "tests/support/RankService.h"
#include "tests/support/TestGame.h"

namespace golvix::test {
namespace {

using namespace std::chrono_literals;

// A recording sent as the board sends it, to give the ranking places to beat.
long gravar(const std::string& base, const std::string& nome, int pontos) {
  CURL* curl = curl_easy_init();
  char* encoded = curl_easy_escape(curl, nome.c_str(), static_cast<int>(nome.size()));
  std::string url = base + "multi/rank.aspx?comando=grav_golvix&nome=" + encoded +
                    "&pontos=" + std::to_string(pontos) +
                    "&email=semente%40escola.br&numero=12345&tt=1";
  curl_free(encoded);
  curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
  curl_easy_setopt(curl, CURLOPT_POSTFIELDS, "");
  curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(
      curl, CURLOPT_WRITEFUNCTION, +[](char*, size_t size, size_t n, void*) { return size * n; });
  long status = 0;
  if (curl_easy_perform(curl) == CURLE_OK) curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
  curl_easy_cleanup(curl);
  return status;
}

TEST(RealServiceE2e, AChildWithSignsInTheNameEntersTheTopFive) {
  keepProxiesOffLoopback();
  RankService servico;
  ASSERT_TRUE(servico.started()) << servico.errors();
  for (auto [nome, pontos] :
       {std::pair{"Ana", 300}, {"Bia", 280}, {"Caio", 250}, {"Davi", 230}, {"Eva", 200}}) {
    ASSERT_EQ(gravar(servico.baseUrl(), nome, pontos), 200);
  }
  const std::string nome = "Zé & Lu = #1 Ñandú";
  TempDir data;
  gravarJogadores(data.path(), {jogadorCom(nome, {50, 61, 48, 53})});

  LiveGame game(data.path(), {"--ranking-url", servico.baseUrl()});
  ASSERT_TRUE(game.running());
  game.toMenuAsFirstListed();
  game.run("click ranking");

  // The listing carries the "#" as %23 (rows split at "#"); the board reads it back.
  const auto fim = std::chrono::steady_clock::now() + 10s;
  while (game.text("n5") != nome && std::chrono::steady_clock::now() < fim) {
    game.run("frames 1");
    std::this_thread::sleep_for(10ms);
  }
  ASSERT_EQ(game.text("n5"), nome) << "the new entry is not listed as typed";
  bool marcada = false;
  for (const auto& j : game.shown()) marcada = marcada || j.value("name", "") == "marca5";
  EXPECT_TRUE(marcada) << "the child's own row is marked";
  EXPECT_EQ(game.text("p5"), "212") << "Eva's 200 dropped out";
  EXPECT_EQ(game.text("r5"), "5º");
  EXPECT_EQ(game.text("n4"), "Davi");
  EXPECT_EQ(game.text("n1"), "Ana");
  EXPECT_EQ(game.text("p1"), "300");
  bool erro = false;
  for (const auto& j : game.shown()) erro = erro || j.value("name", "") == "telaErro";
  EXPECT_FALSE(erro);

  // The service holds the name exactly as typed.
  int status = -1;
  std::string lista = RankService::runTool({"--list", "--database", servico.database()}, &status);
  EXPECT_EQ(status, 0);
  EXPECT_NE(lista.find("5\t212\t" + nome + "\n"), std::string::npos) << lista;

  game.run("click btnHome");
  game.run("exit");
  EXPECT_EQ(game.finish(), 0);
}

}  // namespace
}  // namespace golvix::test

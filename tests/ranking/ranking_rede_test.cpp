// The board over the real HTTP client against a local server that misbehaves
// in every way a broken or hostile service can: each failure ends in the error
// box while frames keep coming, and what does arrive is shown safely.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <thread>

#include "platform/net/CurlHttpClient.h"
#include "ranking/EnderecoBase.h"
#include "tests/ranking/RankingFixture.h"
#include "tests/support/LocalHttpServer.h"
#include "tests/support/LogCapture.h"

namespace golvix::test {
namespace {

using namespace platform;
using namespace std::chrono_literals;
using namespace std::string_view_literals;
using Kind = ServerReply::Kind;

const std::string kCinco = listagem({{"1", "Ana", "120"},
                                     {"2", "Bia", "110"},
                                     {"3", "Caio", "95"},
                                     {"4", "Davi", "90"},
                                     {"5", "Eva", "80"}});

class RankingRedeTest : public RankingTest {
 protected:
  static void SetUpTestSuite() { keepProxiesOffLoopback(); }

  /// Opens the ranking with the real client, the service at `base`.
  void abrirContra(const std::string& base) {
    wipe();
    TestGameOptions o;
    o.settings.set(kAjusteEnderecoRanking, base);
    o.network = [](EventQueue& events) { return std::make_unique<CurlHttpClient>(events); };
    useOptions(std::move(o));
    abrirRanking(jogadorCom("Lia", {10, 10, 10, 10}, false));
  }

  /// Lets real time pass, handling what the network hands over, without moving
  /// the game's own clock; true once `feito` holds.
  bool esperar(const std::function<bool()>& feito, std::chrono::milliseconds limite = 5000ms) {
    const auto fim = std::chrono::steady_clock::now() + limite;
    for (;;) {
      game().rt().runDue();
      game().rt().collect();
      if (feito()) return true;
      if (std::chrono::steady_clock::now() > fim) return false;
      std::this_thread::sleep_for(2ms);
    }
  }

  // Every failure here is on purpose: their warnings go here, not to the output.
  LogCapture avisos_;
};

TEST_F(RankingRedeTest, EveryBrokenServiceEndsInTheErrorBoxWithFramesComing) {
  auto endless = ofKind(Kind::Endless);
  endless.drip = 50ms;
  auto reset = ofKind(Kind::ResetMidBody);
  reset.body = kCinco + std::string(4000, ' ');
  struct Caso {
    const char* nome;
    ServerReply resposta;
    bool silencioso;  ///< the time-out has to end it
  };
  const std::vector<Caso> casos = {
      {"HTTP 500", answer("oops", 500), false},
      {"a body over 64 KiB, announced", answer(std::string(64 * 1024 + 1, '#')), false},
      {"a huge body, streamed", ofKind(Kind::Huge), false},
      {"garbage instead of HTTP", raw(std::string("\x16\x03\x01\x02\x00garbage\xff\xfe\r\n\r\n"sv)),
       false},
      {"the connection reset mid-body", reset, false},
      {"hung up without a word", ofKind(Kind::HangUp), false},
      {"never answers", ofKind(Kind::Silent), true},
      {"a body that never ends", endless, true},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nome);
    LocalHttpServer servidor(c.resposta);
    abrirContra(servidor.url("/"));
    ASSERT_TRUE(esperar([&] { return servidor.heads().size() == 1; }));
    EXPECT_EQ(servidor.targets()[0].rfind("/multi/rank.aspx?comando=lista_golvix&tt=", 0), 0u);
    if (c.silencioso) {
      EXPECT_FALSE(esperar([&] { return erroNaTela(); }, 200ms));
      game().wait(10000);
      EXPECT_TRUE(esperar([&] { return servidor.hangUps() == 1; })) << "the transfer was abandoned";
    } else {
      // The game's clock stands still meanwhile: the box comes from the failure, not the time-out.
      ASSERT_TRUE(esperar([&] { return erroNaTela(); }));
    }
    EXPECT_TRUE(erroNaTela());
    const int antes = quadroDoLoader();
    game().frames(5);
    EXPECT_NE(quadroDoLoader(), antes) << "frames keep coming";
    irParaCasa();
    EXPECT_EQ(loadedModule(), "");
  }
}

TEST_F(RankingRedeTest, ARefusedConnectionEndsInTheErrorBox) {
  abrirContra(LocalHttpServer::refusedUrl("/"));
  EXPECT_TRUE(esperar([&] { return erroNaTela(); }));
  irParaCasa();
  EXPECT_EQ(loadedModule(), "");
}

TEST_F(RankingRedeTest, ASlowDripAndBrokenTextArriveWholeAndSafe) {
  auto pingando = answer("#1|x|Ana\xff|120" + kCinco.substr(kCinco.find("#2")));
  pingando.drip = 1ms;
  LocalHttpServer servidor(pingando);
  abrirContra(servidor.url("/"));
  int passos = 0, mudancas = 0, ultimo = quadroDoLoader();
  ASSERT_TRUE(esperar([&] {
    game().frames(1);
    ++passos;
    if (quadroDoLoader() != ultimo && quadroDoLoader() != 0) ++mudancas, ultimo = quadroDoLoader();
    std::this_thread::sleep_for(3ms);
    return campo("n5") == "Eva";
  }));
  EXPECT_GT(mudancas, 1) << "the indicator ran while the answer dripped in";
  EXPECT_FALSE(erroNaTela());
  EXPECT_EQ(linhas(), (std::vector<std::string>{"1|Ana\uFFFD|120", "2|Bia|110", "3|Caio|95",
                                                "4|Davi|90", "5|Eva|80"}));
}

}  // namespace
}  // namespace golvix::test

// The board over the real HTTP client against a local server that misbehaves
// in every way a broken or hostile service can: each failure ends in the error
// box within the board's time-out while frames keep coming, leaves nothing
// behind, and what does arrive is shown safely.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <mutex>
#include <ostream>
#include <sstream>
#include <thread>

#include "platform/display/Element.h"
#include "platform/module/Module.h"
#include "platform/net/CurlHttpClient.h"
#include "ranking/EnderecoBase.h"
#include "ranking/Protocolo.h"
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

/// What a visit of the board may leave behind, counted at the main menu.
struct Restos {
  long elements, modules;
  std::size_t timers, tweens, sounds;
  long descriptors;
  bool operator==(const Restos&) const = default;
};

std::ostream& operator<<(std::ostream& os, const Restos& r) {
  return os << r.elements << " elements, " << r.modules << " modules, " << r.timers << " timers, "
            << r.tweens << " tweens, " << r.sounds << " sounds, " << r.descriptors
            << " open descriptors";
}

long descritoresAbertos() {
  long n = 0;
  std::error_code ec;
  for (auto it = std::filesystem::directory_iterator("/proc/self/fd", ec);
       !ec && it != std::filesystem::directory_iterator(); it.increment(ec))
    ++n;
  return n;
}

TEST_F(RankingRedeTest, EveryBrokenServiceEndsInTheErrorBoxInTimeWithFramesComingAndNothingLeft) {
  auto endless = ofKind(Kind::Endless);
  endless.drip = 50ms;
  auto reset = ofKind(Kind::ResetMidBody);
  reset.body = kCinco + std::string(4000, ' ');
  // Back to the very address asked: a client that followed it would never stop.
  auto laco = answer("", 302);
  laco.headers = "Location: /multi/rank.aspx?comando=lista_golvix\r\n";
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
      {"a redirect loop", laco, false},
      {"never answers", ofKind(Kind::Silent), true},
      {"a body that never ends", endless, true},
  };
  // One service that gives each case its reply in turn, and one game for them all.
  std::mutex mutex;
  ServerReply atual = answer(kCinco);
  LocalHttpServer servidor([&](const std::string&) {
    std::lock_guard lock(mutex);
    return atual;
  });
  abrirContra(servidor.url("/"));
  // A good listing first: the client's worker starts with the first request.
  ASSERT_TRUE(esperar([&] { return campo("n5") == "Eva"; }));
  irParaCasa();
  auto restos = [&] {
    return Restos{Element::liveCount(),
                  Module::liveCount(),
                  game().rt().scheduler().size(),
                  game().rt().tweens().count(),
                  game().audio().playing().size(),
                  descritoresAbertos()};
  };
  const Restos antes = restos();
  std::chrono::steady_clock::duration maisLento{};
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nome);
    {
      std::lock_guard lock(mutex);
      atual = c.resposta;
    }
    const std::size_t pedidos = servidor.heads().size();
    const int desligados = servidor.hangUps();
    const auto aberto = std::chrono::steady_clock::now();
    game().run("click ranking\nframes 1");
    ASSERT_EQ(loadedModule(), "ranking");
    ASSERT_TRUE(esperar([&] { return servidor.heads().size() == pedidos + 1; }));
    EXPECT_EQ(servidor.targets().back().rfind("/multi/rank.aspx?comando=lista_golvix&tt=", 0), 0u);
    if (c.silencioso) {
      // The board's own 10 s on the game's clock end it, whatever the client does.
      EXPECT_FALSE(esperar([&] { return erroNaTela(); }, 200ms));
      game().wait(kTempoMaximoMs - 100);
      EXPECT_FALSE(erroNaTela()) << "the box before the time-out";
      game().wait(100);
      EXPECT_TRUE(erroNaTela()) << "no box at the time-out";
      EXPECT_TRUE(esperar([&] { return servidor.hangUps() == desligados + 1; }))
          << "the transfer was abandoned";
    } else {
      // The game's clock stands still meanwhile: the box comes from the failure, not the time-out.
      ASSERT_TRUE(esperar([&] { return erroNaTela(); }));
      const auto levou = std::chrono::steady_clock::now() - aberto;
      EXPECT_LT(levou, std::chrono::milliseconds(kTempoMaximoMs));
      maisLento = std::max(maisLento, levou);
    }
    EXPECT_EQ(servidor.heads().size(), pedidos + 1) << "asked again, or followed a redirect";
    const int quadro = quadroDoLoader();
    game().frames(5);
    EXPECT_NE(quadroDoLoader(), quadro) << "frames keep coming";
    irParaCasa();
    EXPECT_EQ(loadedModule(), "");
    // Closed connections leave the client's worker a moment after the box.
    EXPECT_TRUE(esperar([&] { return restos() == antes; }, 2000ms))
        << restos() << " instead of " << antes;
  }
  std::printf(
      "at the main menu before and after each case: %s; the slowest failure showed "
      "the error box %.1f ms after the board opened\n",
      (std::ostringstream() << antes).str().c_str(),
      std::chrono::duration<double, std::milli>(maisLento).count());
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

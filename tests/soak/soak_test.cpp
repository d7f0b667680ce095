// The real program played on and on, headless, against the real ranking
// service: open files, memory and the live display objects stay where they
// were, and no sound or timer of a phase outlives it. ./test plays a few
// virtual minutes; tools/soak plays an hour (GOLVIX_SOAK_MINUTES).

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>

#include "tests/soak/SoakPlayer.h"
#include "tests/support/LiveGame.h"
#include "tests/support/LocalHttpServer.h"
#include "tests/support/RankService.h"
#include "tests/support/TestGame.h"

namespace golvix::test {
namespace {

constexpr long long kMinuto = 60'000;
// The last minute's median memory may lie this far above the first's, beyond
// what the game keeps by design: the counts of every question the player meets
// for the first time (about 2 kB each in memory, as a value, as JSON and in
// SQLite's cache, measured over ten virtual hours; twice that is allowed). A
// leak of a kilobyte an answer would pass the bound within the hour.
constexpr long kFolgaKb = 512;
constexpr long kPorPerguntaKb = 4;

long long minutosPedidos() {
  const char* n = std::getenv("GOLVIX_SOAK_MINUTES");
  return n && *n ? std::atoll(n) : 10;
}

long mediana(std::vector<long> v) {
  if (v.empty()) return 0;
  std::nth_element(v.begin(), v.begin() + static_cast<long>(v.size() / 2), v.end());
  return v[v.size() / 2];
}

/// The median memory of the samples between the two times.
long memoria(const std::vector<Amostra>& amostras, long long de, long long ate) {
  std::vector<long> kb;
  for (const auto& a : amostras)
    if (a.virtualMs >= de && a.virtualMs <= ate) kb.push_back(a.rssKb);
  return mediana(kb);
}

std::string objetos(const Amostra& a) {
  char linha[200];
  std::snprintf(linha, sizeof linha,
                "%ld files open, %ld elements, %ld modules, %ld timers, %ld tweens, %ld sounds",
                a.fds, a.elements, a.modules, a.timers, a.tweens, a.sounds);
  return linha;
}

TEST(Soak, FilesMemoryAndDisplayObjectsStayFlatOverWholeParts) {
  keepProxiesOffLoopback();
  RankService servico;
  ASSERT_TRUE(servico.started()) << servico.errors();
  TempDir data;
  LiveGame game(data.path(), {"--ranking-url", servico.baseUrl()});
  ASSERT_TRUE(game.running());
  SoakPlayer jogador(game, 20261223);
  const auto comeco = std::chrono::steady_clock::now();
  jogador.aquecer();
  ASSERT_EQ(jogador.falha(), "");
  const std::size_t depoisDoAquecimento = jogador.amostras().size();
  const long long minutos = minutosPedidos();
  jogador.jogarPor(minutos * kMinuto);
  ASSERT_EQ(jogador.falha(), "");
  const double segundos =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - comeco).count();

  const auto& todas = jogador.amostras();
  const std::vector<Amostra> amostras(todas.begin() + static_cast<long>(depoisDoAquecimento),
                                      todas.end());
  ASSERT_FALSE(amostras.empty());
  const Amostra& inicio = amostras.front();
  const Amostra& fim = amostras.back();
  ASSERT_EQ(inicio.onde, Onde::Menu);
  ASSERT_EQ(fim.onde, Onde::Menu);
  ASSERT_GE(fim.virtualMs - inicio.virtualMs, minutos * kMinuto);

  // Every visit of the main menu finds what the first one after the warm-up found.
  int visitas = 0, depoisDeFases = 0;
  for (const auto& a : amostras) {
    if (a.onde != Onde::Menu) continue;
    ++visitas;
    SCOPED_TRACE("the main menu at " + std::to_string(a.virtualMs) + " ms");
    EXPECT_EQ(objetos(a), objetos(inicio));
    if (!a.depoisDeFase) continue;
    ++depoisDeFases;
    // The soundtrack is the shell's; every other sound belonged to a phase or a kick.
    for (const auto& som : a.sons) EXPECT_EQ(som, "sounds/trilha.mp3");
  }
  EXPECT_GT(depoisDeFases, 0);

  const long primeiro = memoria(amostras, inicio.virtualMs, inicio.virtualMs + kMinuto);
  const long ultimo = memoria(amostras, fim.virtualMs - kMinuto, fim.virtualMs);
#ifndef __SANITIZE_ADDRESS__
  const long novas = static_cast<long>(fim.perguntasContadas - inicio.perguntasContadas);
  EXPECT_LE(ultimo, primeiro + kFolgaKb + kPorPerguntaKb * novas)
      << "memory grew from the first minute to the last, " << novas << " questions counted anew";
#else
  // AddressSanitizer holds freed memory back for a while, so the resident size
  // only grows; its leak check at the program's exit stands in.
#endif

  const Jogadas& j = jogador.jogadas();
  std::printf(
      "soak: %lld virtual minutes in %.1f s, %zu samples; played %d right, %d wrong, %d timed "
      "out, %d stars taken, %d error-button stops, %d shortcuts, %d homes mid-kick, %d score "
      "cards, %d rankings (%d recorded, %d with the error box), %d main-menu visits (%d after a "
      "phase)\n"
      "soak: first minute: median memory %ld kB; at the main menu %s; %zu questions counted\n"
      "soak: last minute:  median memory %ld kB; at the main menu %s; %zu questions counted\n",
      minutos, segundos, amostras.size(), j.certas, j.erradas, j.esgotadas, j.estrelas, j.erros,
      j.atalhos, j.casaNoChute, j.placares, j.rankings, j.gravados, j.rankingsComErro, visitas,
      depoisDeFases, primeiro, objetos(inicio).c_str(), inicio.perguntasContadas, ultimo,
      objetos(fim).c_str(), fim.perguntasContadas);
  game.run("exit");
  EXPECT_EQ(game.finish(), 0);
}

}  // namespace
}  // namespace golvix::test

// The service under load while it is killed and started again: connections record
// and list without a break, the service is ended with SIGKILL every so often and
// started again on the same port, and the clients reconnect as the board would on
// its next request. Afterwards every recording answered 200 is in the database:
// each player holds at least the best total acknowledged to them, and nothing that
// was never sent. ./test runs a few seconds of it; tools/rank-soak a minute.

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <mutex>
#include <random>
#include <set>
#include <thread>

#include "server/tests/RankFixture.h"

namespace rank::test {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

/// How hard and how long.
struct Carga {
  int conexoes;
  /// Between a start and the kill that follows it.
  std::chrono::milliseconds intervalo;
  int mortes;
  /// A pause between a connection's requests, and the most it sends.
  std::chrono::milliseconds pausa;
  int maxPedidos;
  /// Players the recordings are spread over: enough that most recordings add a
  /// player or raise one's total, each a write to the disk.
  int jogadores;
};

// The short run: bounded in count as well as in time, paced so that the kills fall
// among requests on every machine.
constexpr Carga kCurta{16, 500ms, 2, 5ms, 1000, 1000};

Carga cargaPedida() {
  const char* s = std::getenv("GOLVIX_RANK_SOAK_SECONDS");
  if (!s || !*s) return kCurta;
  // A kill every six seconds; the last start serves six seconds more.
  const int segundos = std::max(12, std::atoi(s));
  return {64, 6000ms, segundos / 6 - 1, 0ms, std::numeric_limits<int>::max(), 50000};
}

std::string nomeDe(int jogador) {
  return numbered("Soak ", jogador);
}
std::string emailDe(int jogador) {
  return numbered("soak", jogador) + "@escola.br";
}

/// What the clients saw, all of them together.
struct Contas {
  std::map<std::string, std::set<int>> enviados;        ///< by name: every total sent
  std::map<std::string, std::vector<int>> confirmados;  ///< by name: every total answered 200
  long gravacoes = 0, confirmadas = 0, listagens = 0, cortados = 0, recusadas = 0;
  std::map<int, long> outrosStatus;
};

class RankSoak : public RankFixture {
 protected:
  /// A service on this test's database, on `port` (0: any).
  std::unique_ptr<golvix::test::RankService> iniciar(int port) {
    golvix::test::RankService::Settings s;
    s.database = database_;
    s.keyFile = keyFile_;
    s.args = {"--record-limit", "0"};
    s.port = port;
    // A port just left by a killed service is free again at once (SO_REUSEADDR);
    // a few tries cover a slow start on a loaded machine.
    for (int tentativa = 0;; ++tentativa) {
      auto service = std::make_unique<golvix::test::RankService>(s);
      if (service->started() || tentativa == 4) return service;
      std::this_thread::sleep_for(100ms);
    }
  }
};

void cliente(int port, int semente, const Carga& carga, const std::atomic<bool>& parar,
             Contas& total, std::mutex& mutex) {
  std::mt19937 sorte(static_cast<unsigned>(semente));
  Contas minhas;
  std::unique_ptr<Connection> c;
  for (int pedidos = 0; !parar && pedidos < carga.maxPedidos; ++pedidos) {
    if (carga.pausa.count() > 0) std::this_thread::sleep_for(carga.pausa);
    if (!c || !c->connected()) {
      c = std::make_unique<Connection>(port);
      if (!c->connected()) {
        // Down between a kill and the next start.
        ++minhas.recusadas;
        c.reset();
        std::this_thread::sleep_for(2ms);
        continue;
      }
    }
    const bool grava = sorte() % 2 == 0;
    std::string nome, alvo = listTarget();
    int pontos = 0;
    if (grava) {
      const int jogador = static_cast<int>(sorte() % static_cast<unsigned>(carga.jogadores));
      nome = nomeDe(jogador);
      pontos = 1 + static_cast<int>(sorte() % 2400);
      // Counted as sent before it goes: a kill may come after its commit and
      // before its answer.
      minhas.enviados[nome].insert(pontos);
      ++minhas.gravacoes;
      alvo = recordTarget(nome, std::to_string(pontos), emailDe(jogador), "12345");
    }
    auto resposta = c->post(alvo);
    if (!resposta) {
      ++minhas.cortados;
      c.reset();
      continue;
    }
    if (resposta->status != 200) {
      ++minhas.outrosStatus[resposta->status];
    } else if (grava) {
      ++minhas.confirmadas;
      minhas.confirmados[nome].push_back(pontos);
    } else {
      ++minhas.listagens;
    }
    if (resposta->headers["connection"] == "close") c.reset();
  }
  std::lock_guard lock(mutex);
  for (auto& [nome, totais] : minhas.enviados) total.enviados[nome].merge(totais);
  for (auto& [nome, totais] : minhas.confirmados) {
    auto& t = total.confirmados[nome];
    t.insert(t.end(), totais.begin(), totais.end());
  }
  total.gravacoes += minhas.gravacoes;
  total.confirmadas += minhas.confirmadas;
  total.listagens += minhas.listagens;
  total.cortados += minhas.cortados;
  total.recusadas += minhas.recusadas;
  for (auto& [status, n] : minhas.outrosStatus) total.outrosStatus[status] += n;
}

TEST_P(RankSoak, NoAcknowledgedEntryIsLostWhileTheServiceIsKilledUnderLoad) {
  const Carga carga = cargaPedida();
  auto service = iniciar(0);
  ASSERT_TRUE(service->started()) << service->errors();
  const int port = service->port();
  std::atomic<bool> parar{false};
  std::mutex mutex;
  Contas contas;
  const auto inicio = Clock::now();
  std::vector<std::thread> clientes;
  for (int i = 0; i < carga.conexoes; ++i)
    clientes.emplace_back([&, i] { cliente(port, 1000 + i, carga, parar, contas, mutex); });
  int mortes = 0;
  for (; mortes < carga.mortes; ++mortes) {
    std::this_thread::sleep_for(carga.intervalo);
    service->kill();
    service = iniciar(port);
    if (!service->started()) break;
  }
  if (service->started()) std::this_thread::sleep_for(carga.intervalo);
  parar = true;
  for (auto& t : clientes) t.join();
  const double segundos = std::chrono::duration<double>(Clock::now() - inicio).count();
  ASSERT_TRUE(service->started()) << "no start after kill " << mortes << ": " << service->errors();
  EXPECT_EQ(mortes, carga.mortes);
  EXPECT_GT(contas.confirmadas, 0);
  EXPECT_GT(contas.listagens, 0);
  // A kill leaves nothing behind that refuses: every answer was a 200.
  for (const auto& [status, n] : contas.outrosStatus)
    ADD_FAILURE() << n << " answers with status " << status;

  std::map<std::string, int> guardados;
  const std::vector<std::string> lugares = everyPlace();
  for (const std::string& linha : lugares) {
    const std::size_t tab = linha.find('\t');
    EXPECT_TRUE(guardados.emplace(linha.substr(tab + 1), std::stoi(linha.substr(0, tab))).second)
        << "two places for " << linha;
  }
  // An acknowledged recording is kept when its player holds at least its total.
  long mantidas = 0, acima = 0;
  for (const auto& [nome, totais] : contas.confirmados) {
    auto it = guardados.find(nome);
    const int guardado = it == guardados.end() ? 0 : it->second;
    const int melhor = *std::max_element(totais.begin(), totais.end());
    for (int pontos : totais) mantidas += guardado >= pontos;
    if (guardado < melhor)
      ADD_FAILURE() << nome << ": acknowledged " << melhor << ", kept "
                    << (guardado ? std::to_string(guardado) : std::string("nothing"));
    if (guardado > melhor) ++acima;  // sent and stored, its answer cut off by a kill
  }
  EXPECT_EQ(mantidas, contas.confirmadas);
  for (const auto& [nome, pontos] : guardados)
    EXPECT_TRUE(contas.enviados[nome].count(pontos))
        << nome << " holds " << pontos << ", which was never sent";
  // The board's top five is the database's.
  std::vector<std::string> cinco;
  for (std::size_t i = 0; i < std::min<std::size_t>(5, lugares.size()); ++i)
    cinco.push_back(lugares[i].substr(lugares[i].find('\t') + 1));
  EXPECT_EQ(names(port), cinco);

  std::printf(
      "rank soak (%s): %d connections for %.1f s, %d kills (SIGKILL) and restarts; %ld "
      "recordings sent, %ld acknowledged with 200, %ld of them kept; %zu players in the ranking "
      "(%ld with a higher total than acknowledged, sent just before a kill); "
      "%ld listings answered; %ld requests cut off by the kills, %ld connections refused "
      "while it was down\n",
      GetParam() == Backend::Sqlite ? "SQLite" : "PostgreSQL", carga.conexoes, segundos, mortes,
      contas.gravacoes, contas.confirmadas, mantidas, guardados.size(), acima, contas.listagens,
      contas.cortados, contas.recusadas);
}

INSTANTIATE_TEST_SUITE_P(Kills, RankSoak, testing::Values(Backend::Sqlite, Backend::Postgres),
                         backendName);

}  // namespace
}  // namespace rank::test

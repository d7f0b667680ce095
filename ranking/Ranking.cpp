/*
 * Works out the player's total from the host's current record, compares it with the best total
 * kept in that player's own store, and opens a board with the total or with 0. `start` has to run
 * first, as it finds the host and sets `banco`; the board then reads `pontos`, the player's
 * details and `recorde` back from this object.
 */
#include "ranking/Ranking.h"

#include <cmath>
#include <exception>

#include "platform/core/Log.h"
#include "platform/module/Runtime.h"
#include "platform/store/LocalStore.h"
#include "ranking/Rank.h"
#include "records/RegistroAluno.h"
#include "shell/RegistrosDoJogador.h"

namespace golvix {

using namespace platform;

namespace {
constexpr const char* kChaveRecorde = "recorde";

// Whole totals are kept as whole numbers, as every other score is.
Value valorGuardado(double v) {
  // Under 9.0e15 a whole double converts to an integer exactly.
  if (std::isfinite(v) && v == std::trunc(v) && std::fabs(v) < 9.0e15)
    return Value(static_cast<long long>(v));
  return Value(v);
}
}  // namespace

std::string lojaDoRecorde(const std::string& nome) {
  return "recorde_" + nome;
}

double totalDasPartes(const Record& registro) {
  double total = 0;
  for (int n = 1; n <= kPartes; ++n) {
    const double pontos = registro.get(chave("pontosGanho", n)).asNumber();
    // One unfinished or zero part voids the sum: 100, 200, 0 and 300 give 0, not 600.
    if (!registro.get(chave("finalizado", n)).asBool() || pontos == 0) return 0;
    total += pontos;
  }
  return total;
}

Ranking::Ranking() = default;
Ranking::~Ranking() = default;

void Ranking::start() {
  carregadorMain = host<RegistrosDoJogador>();
  if (!carregadorMain) {
    logError("the ranking screen needs the shell as its host");
    return;
  }
  const Record& registro = carregadorMain->registroAtual();
  email = registro.get("emailAluno").asText();
  numero = registro.get("numeroAluno").asText();
  nome = registro.get("nomeAluno").asText();
  pontos = totalDasPartes(registro);

  banco = &runtime().store().store(lojaDoRecorde(nome));
  ultimaPontuacao = 0;
  if (const Value& guardado = banco->get(kChaveRecorde);
      !guardado.isNone() && guardado.asNumber() != 0)
    ultimaPontuacao = guardado.asNumber();

  // What was done stays done: a board already open stays open.
  try {
    if (pontos > ultimaPontuacao) {
      // The new best is stored only after the board was made, so if that throws, the old best
      // stays and the total can be offered again. A tie opens with 0.
      chamaRank(pontos);
      banco->set(kChaveRecorde, valorGuardado(pontos));
      if (!banco->flush()) logWarn("ranking: the personal record could not be written to disk");
    } else {
      chamaRank(0);
    }
  } catch (const std::exception& e) {
    logWarn("ranking: opening the board failed: ", e.what());
  }
}

void Ranking::chamaRank(double valor) {
  pontos = valor;
  quadros_.push_back(std::make_unique<Rank>(*this));
}

double Ranking::recorde() const {
  return banco ? banco->get(kChaveRecorde).asNumber() : 0;
}

}  // namespace golvix

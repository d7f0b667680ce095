/*
 * Fills the score card once, at start, from the player's current record. Points, time and tick are
 * written part by part while the total adds up; the name, the total, the stars and the trophy
 * follow. The points and star helpers may give no value, and each use tests for that before it
 * counts or draws anything.
 */
#include "screens/Score.h"

#include <limits>
#include <optional>

#include "platform/core/Log.h"
#include "platform/display/Clip.h"
#include "platform/display/TextField.h"
#include "platform/module/Runtime.h"
#include "records/NumerosGuardados.h"
#include "records/RegistroAluno.h"
#include "shell/RegistrosDoJogador.h"
#include "shell/TextoQueCabe.h"

namespace golvix {

using namespace platform;

namespace {
constexpr const char* kNada = "------";
}  // namespace

void Score::start() {
  mcGame = host<RegistrosDoJogador>();
  if (!mcGame) {
    logError("the score card needs the shell as its host");
    return;
  }
  const Record& r = mcGame->registroAtual();
  totalPontos = 0;
  valorEstrela = 3;
  Element* card = find("mcPrincipal");
  // Without mcPrincipal the names below are looked up from the root instead.
  if (!card) card = &root();
  auto text = [card](const std::string& name) { return card->findAs<TextField>(name); };
  auto check = [card](int n) { return card->findAs<Clip>("btnCheck" + std::to_string(n)); };

  // Each tick starts on frame 2; only a finished part with points moves its tick to frame 1 below.
  for (int n = 1; n <= kPartes; ++n)
    if (Clip* c = check(n)) c->gotoAndStop(2);

  // A stored value the game never writes shows as no value and counts for nothing.
  for (int n = 1; n <= kPartes; ++n) {
    std::optional<std::uint32_t> pontos = pontosGuardados(r, n);
    bool comPontos = pontos && *pontos != 0;
    bool finalizado = r.get(chave("finalizado", n)).asBool();
    if (auto* t = text("pontos" + std::to_string(n)))
      t->setText(comPontos ? std::to_string(*pontos) : kNada);
    const Value& tempo = r.get(chave("tempoFase", n));
    if (auto* t = text("tempo" + std::to_string(n))) {
      if (tempo.isText()) {
        t->setText(tempo.asText());  // the empty text shows as empty
      } else {
        // A stored number must be whole and fit 32 unsigned bits, otherwise the dashes stand in
        // for the time.
        auto segundos = numeroInteiro(tempo, 0, std::numeric_limits<std::uint32_t>::max());
        t->setText(segundos ? std::to_string(*segundos) : kNada);
      }
    }
    if (finalizado && comPontos)
      if (Clip* c = check(n)) c->gotoAndStop(1);
    if (pontos) totalPontos += *pontos;
  }
  if (auto* t = text("nomeAluno"))
    mostrarCabendo(*t, r.get("nomeAluno").asText(), runtime().fonts());
  if (auto* t = text("pontuacaoFinal")) t->setText(std::to_string(totalPontos.value()));

  // Stars of finished parts light up together, with an elastic pop.
  for (int n = 1; n <= kPartes; ++n) {
    std::optional<std::uint32_t> estrelas = estrelasGuardadas(r, n);
    if (!estrelas || *estrelas == 0 || !r.get(chave("finalizado", n)).asBool()) continue;
    for (std::uint32_t k = 1; k <= *estrelas; ++k) {
      Element* star = card->find("mcEstrela" + std::to_string(n) + "_" + std::to_string(k));
      Element* fundo = star ? star->find("fundo") : nullptr;
      if (!fundo) continue;
      runtime().tweens().start(*fundo, {.alpha = 1.0, .scaleX = 1.0, .scaleY = 1.0}, 3.0,
                               Ease::ElasticOut, &scope());
    }
  }

  // This loop has to stay last: the first part that fails its test leaves start() altogether.
  // Otherwise the lowest star count picks the trophy: stars of 3, 2, 3 and 1 take valorEstrela
  // through 3, 2, 2 and 1, which shows trofeu1.
  for (int n = 1; n <= kPartes; ++n) {
    std::optional<std::uint32_t> pontos = pontosGuardados(r, n);
    std::optional<std::uint32_t> estrelas = estrelasGuardadas(r, n);
    // A part not finished with points, or whose stars are unknown: no trophy.
    if (!pontos || *pontos == 0 || !r.get(chave("finalizado", n)).asBool() || !estrelas) return;
    if (*estrelas < valorEstrela) valorEstrela = *estrelas;
  }
  // One finished part with zero stars brings the minimum to 0, and then no trophy is shown.
  if (valorEstrela != 0)
    if (Element* trofeu = card->find("trofeu" + std::to_string(valorEstrela.value())))
      trofeu->setAlpha(1);
}

}  // namespace golvix

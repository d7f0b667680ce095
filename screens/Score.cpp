#include "screens/Score.h"

#include <cmath>

#include "platform/core/Log.h"
#include "platform/display/Clip.h"
#include "platform/display/TextField.h"
#include "platform/module/Runtime.h"
#include "records/RegistroAluno.h"
#include "shell/RegistrosDoJogador.h"

namespace golvix {

using namespace platform;

namespace {
constexpr const char* kNada = "------";

std::string decimal(double v) {
  if (std::isfinite(v) && v == std::trunc(v)) return std::to_string(static_cast<long long>(v));
  std::string s = std::to_string(v);
  while (!s.empty() && s.back() == '0') s.pop_back();
  if (!s.empty() && s.back() == '.') s.pop_back();
  return s;
}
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
  if (!card) card = &root();
  auto text = [card](const std::string& name) { return card->findAs<TextField>(name); };
  auto check = [card](int n) { return card->findAs<Clip>("btnCheck" + std::to_string(n)); };

  for (int n = 1; n <= kPartes; ++n)
    if (Clip* c = check(n)) c->gotoAndStop(2);

  for (int n = 1; n <= kPartes; ++n) {
    double pontos = r.get(chave("pontosGanho", n)).asNumber();
    bool finalizado = r.get(chave("finalizado", n)).asBool();
    if (auto* t = text("pontos" + std::to_string(n)))
      t->setText(pontos != 0 ? decimal(pontos) : kNada);
    const Value& tempo = r.get(chave("tempoFase", n));
    if (auto* t = text("tempo" + std::to_string(n))) {
      if (tempo.isNone())
        t->setText(kNada);
      else if (tempo.isText())
        t->setText(tempo.asText());  // the empty text shows as empty
      else
        t->setText(decimal(tempo.asNumber()));
    }
    if (finalizado && pontos != 0)
      if (Clip* c = check(n)) c->gotoAndStop(1);
    totalPontos += pontos;
  }
  if (auto* t = text("nomeAluno")) t->setText(r.get("nomeAluno").asText());
  if (auto* t = text("pontuacaoFinal")) t->setText(std::to_string(totalPontos.value()));

  // Stars of finished parts light up together, with an elastic pop.
  for (int n = 1; n <= kPartes; ++n) {
    double estrelas = r.get(chave("estrela", n)).asNumber();
    if (estrelas == 0 || !r.get(chave("finalizado", n)).asBool()) continue;
    for (int k = 1; k <= estrelas && k <= 3; ++k) {
      Element* star = card->find("mcEstrela" + std::to_string(n) + "_" + std::to_string(k));
      Element* fundo = star ? star->find("fundo") : nullptr;
      if (!fundo) continue;
      runtime().tweens().start(*fundo, {.alpha = 1.0, .scaleX = 1.0, .scaleY = 1.0}, 3.0,
                               Ease::ElasticOut, &scope());
    }
  }

  for (int n = 1; n <= kPartes; ++n) {
    if (r.get(chave("pontosGanho", n)).asNumber() == 0 || !r.get(chave("finalizado", n)).asBool())
      return;  // a part not finished with points: no trophy
    double estrelas = r.get(chave("estrela", n)).asNumber();
    if (estrelas < valorEstrela) valorEstrela = estrelas;
  }
  if (valorEstrela != 0)
    if (Element* trofeu = card->find("trofeu" + std::to_string(valorEstrela.value())))
      trofeu->setAlpha(1);
}

}  // namespace golvix

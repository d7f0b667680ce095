/*
 * Turns a phase's result into the two lines a child reads and lights the panel's stars and balls
 * to match; linhaDoResultado and pontosDoResultado only build text, and mostrarResultado puts it
 * on show.
 */
#include "shell/ResultadoDaFase.h"

#include "platform/display/Element.h"
#include "platform/display/TextField.h"

namespace golvix {

using namespace platform;

namespace {

// -1 counts as singular too, while 0 takes the plural: "0 pontos".
std::string contagem(long long n, const char* um, const char* varios) {
  return std::to_string(n) + " " + (n == 1 || n == -1 ? um : varios);
}

}  // namespace

std::string linhaDoResultado(const ResultadoDaFase& r) {
  // A phase that won nothing gets a kind word, never a congratulation.
  if (r.semConquista()) return "Essa foi difícil, mas treino faz craque. Vamos com tudo!";
  const std::string pontos = contagem(r.pontos, "ponto", "pontos");
  // Stars can come with zero or negative points, and then the points are left out of the praise.
  if (r.estrelas >= 3)
    return r.pontos > 0 ? "Que show! 3 estrelas e " + pontos + " nesta fase!"
                        : "Que show! Você ganhou as 3 estrelas!";
  if (r.estrelas > 0) {
    const std::string estrelas = contagem(r.estrelas, "estrela", "estrelas");
    return r.pontos > 0 ? "Parabéns! Você ganhou " + estrelas + " e " + pontos + "."
                        : "Parabéns! Você ganhou " + estrelas + ".";
  }
  return "Muito bem! Você fez " + pontos + " nesta fase.";
}

std::string pontosDoResultado(const ResultadoDaFase& r) {
  return "Pontos da fase: " + std::to_string(r.pontos) +
         " (bônus do tempo: " + std::to_string(r.bonusTempo) + ")";
}

void mostrarResultado(Element& painel, const ResultadoDaFase& r) {
  if (auto* t = painel.findAs<TextField>("textoResultado")) t->setText(linhaDoResultado(r));
  if (auto* t = painel.findAs<TextField>("pontosResultado")) t->setText(pontosDoResultado(r));
  // Each mark is set both ways, so a reused panel keeps nothing of an earlier result: with 2
  // stars, the first two are lit and the third is dimmed.
  for (int k = 1; k <= 3; ++k) {
    if (Element* e = painel.find("estrelaResultado" + std::to_string(k)))
      e->setAlpha(k <= r.estrelas ? 1 : 0.25);
    if (Element* e = painel.find("bolaResultado" + std::to_string(k)))
      e->setAlpha(k <= r.bolasOuro ? 1 : 0.25);
  }
}

}  // namespace golvix

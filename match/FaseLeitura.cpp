// What the phase screen gives the shell's read-aloud button: the question on
// show with its answers, in their places.

#include "match/FalaDaPergunta.h"
#include "match/Fase.h"
#include "platform/display/TextField.h"

namespace golvix {

using namespace platform;

std::string Fase::textoParaLer() const {
  if (pergunta >= Array_pergunta.size()) return {};
  std::array<std::string, 4> respostas;
  for (int i = 1; i <= 4; ++i) {
    Element* card = mcJogo_ ? mcJogo_->find("alternativa" + std::to_string(i)) : nullptr;
    if (auto* t = card ? card->findAs<TextField>("texto") : nullptr)
      respostas[static_cast<std::size_t>(i - 1)] = t->text();
  }
  std::optional<Figura> figura;
  if (perguntaComFigura(pergunta) && pergunta < figurasDoBanco.size())
    figura = figurasDoBanco[pergunta];
  return falaDaPergunta(Array_pergunta[pergunta], figura, respostas);
}

}  // namespace golvix

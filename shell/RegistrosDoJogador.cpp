/*
 * Finds the current player's record, filling an empty list first so that index 0 exists.
 */
#include "shell/RegistrosDoJogador.h"

#include "records/RegistroAluno.h"

namespace golvix {

using platform::Record;

Record& RegistrosDoJogador::registroAtual() {
  if (pontuacao.empty()) pontuacao = listaInicial();
  std::size_t i = linha < pontuacao.size() ? linha.value() : 0;
  return pontuacao[i].record();
}

}  // namespace golvix

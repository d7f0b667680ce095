#include "ranking/EnderecoBase.h"

#include "platform/module/Runtime.h"

namespace golvix {

std::string enderecoBase(const platform::Runtime& runtime) {
  // The program declares the setting and resolves its value (game/Programa.cpp).
  return runtime.settings().get(kAjusteEnderecoRanking, kEnderecoRankingPadrao);
}

}  // namespace golvix

#pragma once
// The score card: per part the points, the time, a tick for a finished part and
// the stars won, the total, and a trophy when all four parts are finished.

#include "platform/module/Module.h"
#include "shell/U32.h"

namespace golvix {

class RegistrosDoJogador;

class Score final : public platform::Module {
 public:
  void start() override;

  RegistrosDoJogador* mcGame = nullptr;  ///< the shell
  U32 totalPontos = 0;
  U32 valorEstrela = 3;  ///< the lowest star count found so far
};

}  // namespace golvix

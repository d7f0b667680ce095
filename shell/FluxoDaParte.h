#pragma once
// The part of the shell that leads a player through a part: the state a phase
// screen starts from and hands back, the dialogs between phases and the
// soundtrack's lowering for a kick. What the start/continue screen and the
// phase screens reach.

#include <functional>
#include <optional>
#include <string>

#include "platform/core/Scope.h"
#include "shell/RegistrosDoJogador.h"
#include "shell/ResultadoDaFase.h"
#include "shell/U32.h"

namespace golvix {

class FluxoDaParte {
 public:
  U32 valor_parte = 1;     ///< 1 addition, 2 subtraction, 3 multiplication, 4 division
  U32 valor_fase = 1;      ///< 1 to 4; 5 right after a part's last phase
  U32 valor_pergunta = 1;  ///< the question the next phase screen starts at
  U32 acerto = 0;          ///< the part's running points
  double quantidadeAcertos = 0;
  U32 quantidadeBolasOuro = 0;
  U32 quantidadeEstrela = 0;
  /// What the phase that has just ended earned, until the instructions dialog
  /// after it has shown it.
  std::optional<ResultadoDaFase> resultadoDaFase;

  virtual void zerarVariaveis() = 0;
  virtual void telaInstrucoes() = 0;
  virtual void funcaoErro() = 0;
  virtual void telaParabens() = 0;
  virtual void removerEscolhaFases() = 0;
  virtual void diminuirSomTrilha() = 0;
  virtual void aumentarSomTrilha() = 0;
  /// What the read-aloud button over a phase reads, asked when it is pressed:
  /// the phase hands it over at its start, for as long as `escopo` lives.
  virtual void lerNaFase(std::function<std::string()> texto, platform::Scope& escopo) = 0;

  /// The records the phase end writes into.
  virtual RegistrosDoJogador& registros() = 0;

 protected:
  ~FluxoDaParte() = default;
};

}  // namespace golvix

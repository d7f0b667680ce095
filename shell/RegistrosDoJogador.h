#pragma once
// The part of the shell that holds the player records: what a screen that reads
// or changes a player's record reaches, and nothing more.

#include <string>

#include "platform/core/Value.h"
#include "shell/U32.h"

namespace golvix {

class RegistrosDoJogador {
 public:
  platform::List pontuacao;  ///< the player records; index 0 is a placeholder
  U32 linha = 0;             ///< index of the current player's record
  std::string nomeDigitado, emailDigitado, numeroDigitado;

  /// Reads the records from the local store and finds the current player again.
  virtual void recebeValor() = 0;
  /// Saves the whole list at once.
  virtual void gravaValor() = 0;
  virtual void procurarNome() = 0;
  virtual void gravaUsuario_novo() = 0;
  void gravaValor_as() { gravaValor(); }
  void receberValor_as() { recebeValor(); }

  /// The current player's record (the placeholder when `linha` is out of range).
  platform::Record& registroAtual();

 protected:
  ~RegistrosDoJogador() = default;
};

}  // namespace golvix

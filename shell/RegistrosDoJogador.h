#pragma once
// The part of the shell that holds the player records: what a screen that reads
// or changes a player's record reaches, and nothing more.

#include <cstdint>
#include <string>

#include "platform/core/Value.h"
#include "records/ContagensPerguntas.h"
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
  /// Counts what became of a question put to the current player, under its
  /// part, phase and text, and writes the count to disk at once.
  virtual void contarPergunta(Desfecho desfecho, std::uint32_t parte, double fase,
                              std::uint32_t numero, const std::string& texto,
                              const std::string& resposta) = 0;

  /// The current player's record (the placeholder when `linha` is out of range).
  platform::Record& registroAtual();

 protected:
  ~RegistrosDoJogador() = default;
};

}  // namespace golvix

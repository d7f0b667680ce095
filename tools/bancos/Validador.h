#pragma once
// Checks the question banks by computing: every right answer right, no wrong
// answer right, the kinds, places, counts, numbers and repeats of each phase's
// row of the table, the notation, the pictures' divisions and the phase's
// differences. Banks are read with the game's own reader.

#include <filesystem>
#include <string>
#include <vector>

namespace golvix::bancos {

struct Falha {
  std::string banco;  ///< the file's name, "parte2_fase3.banco.json"
  int pergunta = 0;   ///< 0: the bank as a whole
  std::string motivo;
  /// "parte2_fase3.banco.json, question 7: the right answer \"56\" is not 36"
  std::string texto() const;
};

/// The bank `arquivo`, checked against the row its name gives (parteN_faseM.banco.json).
std::vector<Falha> validarBanco(const std::filesystem::path& arquivo);
/// The sixteen banks of an installation folder, and what binds one bank to another.
std::vector<Falha> validarBancos(const std::filesystem::path& assets);

}  // namespace golvix::bancos

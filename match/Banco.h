#pragma once
// A phase's question bank: 30 questions asked in order, each with four
// different answers of which the first is the right one, and the few ways in
// which a phase differs from the others. Kept as a data file beside the
// phase's module ("parte3_fase1.banco.json"), which a teacher can read.

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "match/Figura.h"

namespace golvix {

struct Variantes {
  /// What the teachers' shortcut button sets before the phase end.
  double acertoAtalho = 30;
  int estrelasAtalho = 3;
  /// The soundtrack is lowered while a kick plays.
  bool abaixarTrilha = true;
  /// A phase answered to its last question shows the congratulation dialog first.
  bool parabensNoFim = false;
  /// Questions above this number are pictures (0: none are).
  int figurasDepoisDe = 0;
};

struct Banco {
  static constexpr int kPerguntas = 30;
  /// [0] is empty; [q] is question q's panel text.
  std::vector<std::string> Array_pergunta;
  /// [q] is alternativa_q: [0] empty, [1] the right answer, [2..4] the wrong ones.
  std::vector<std::vector<std::string>> alternativa_;
  /// [q]: the long division drawn for a pictorial question, whose panel text is
  /// empty and whose right answer is the division's missing number; nothing
  /// for a question told in text.
  std::vector<std::optional<Figura>> figuras;
  Variantes variantes;
};

/// Reads and checks a bank; nothing (and the reason) when it is missing or not
/// of that form.
std::optional<Banco> lerBanco(const std::filesystem::path& file, std::string* error);

}  // namespace golvix

#pragma once
// A question's or an answer's text read as the game writes sums: "12 + 9",
// "7 + ? = 9", "24:? = 6", "45 x 3 = ?", "12". Anything off the notation (a
// decimal point, a missing space, "3 * 4") is refused with the reason.

#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "match/Racional.h"

namespace golvix::bancos {

/// A number, or the "?" the child is to find.
struct Termo {
  std::optional<Numero> numero;
  bool interrogacao() const { return !numero; }
};

/// Terms joined by one operation: '+', '-', 'x' or ':'; 0 for a single term.
struct Lado {
  char op = 0;
  std::vector<Termo> termos;
  /// Left to right; throws std::domain_error on a "?" or a division by 0.
  Racional valor() const;
  /// Where the "?" stands, or -1.
  int interrogacao() const;
};

/// One side, or two joined by " = ".
struct Conta {
  Lado esquerda;
  std::optional<Lado> direita;
  /// A lone number ("12"), as a target number's panel shows.
  bool numeroSozinho() const;
  /// The same with `x` in the place of the "?".
  Conta com(const Numero& x) const;
};

/// The text read, or why it breaks the notation.
std::variant<Conta, std::string> lerConta(std::string_view texto);

}  // namespace golvix::bancos

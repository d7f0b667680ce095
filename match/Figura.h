#pragma once
// A pictorial question: a long division written out as in a school notebook,
// with one of its numbers left as an empty box for the child to find. The
// picture is drawn from this record and the question's right answer is the
// missing number, so the two cannot disagree.

#include <optional>
#include <string>

namespace golvix {

struct Figura {
  enum class Falta { Dividendo, Divisor, Resto };
  /// As the picture writes them: "47", "5", "9", "2"; "4,5" for a dividend with a decimal.
  std::string dividendo, divisor, quociente, resto;
  Falta falta = Falta::Resto;

  /// The text of the number the box stands for: the question's right answer.
  const std::string& queFalta() const;
  /// The same record with `texto` in the box.
  Figura com(const std::string& texto) const;
};

/// "dividendo", "divisor" or "resto".
const char* nomeDaFalta(Figura::Falta f);
std::optional<Figura::Falta> faltaDoNome(const std::string& nome);

/// Why the record is not a long division a child can finish: its numbers do not
/// read as the game writes numbers, the divisor is not a whole number from 1, the
/// quotient has fewer decimals than the dividend, or it is not true that
/// dividend = divisor x quotient + remainder with 0 <= remainder < divisor in the
/// quotient's last place. Nothing when it is one.
std::optional<std::string> defeitoDaDivisao(const Figura& f);

}  // namespace golvix

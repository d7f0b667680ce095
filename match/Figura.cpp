/*
 * Reads and fills the empty box of a written-out division, turns the box's kind into a name and
 * back, and checks that the division holds. The check reads the four texts with lerNumero() and
 * calculates in exact fractions, so decimals bring no rounding error.
 */
#include "match/Figura.h"

#include <stdexcept>

#include "match/Racional.h"

namespace golvix {

const std::string& Figura::queFalta() const {
  switch (falta) {
    case Falta::Dividendo:
      return dividendo;
    case Falta::Divisor:
      return divisor;
    case Falta::Resto:
      break;
  }
  return resto;
}

// Works on a copy, so any answer can be tried in the box: with 47, 5, 9 and the remainder missing,
// "3" gives a record that defeitoDaDivisao() rejects, as 45 + 3 is not 47.
Figura Figura::com(const std::string& texto) const {
  Figura f = *this;
  switch (falta) {
    case Falta::Dividendo:
      f.dividendo = texto;
      break;
    case Falta::Divisor:
      f.divisor = texto;
      break;
    case Falta::Resto:
      f.resto = texto;
      break;
  }
  return f;
}

const char* nomeDaFalta(Figura::Falta f) {
  switch (f) {
    case Figura::Falta::Dividendo:
      return "dividendo";
    case Figura::Falta::Divisor:
      return "divisor";
    case Figura::Falta::Resto:
      break;
  }
  return "resto";
}

std::optional<Figura::Falta> faltaDoNome(const std::string& nome) {
  for (auto f : {Figura::Falta::Dividendo, Figura::Falta::Divisor, Figura::Falta::Resto})
    if (nome == nomeDaFalta(f)) return f;
  return std::nullopt;
}

std::optional<std::string> defeitoDaDivisao(const Figura& f) {
  auto dividendo = lerNumero(f.dividendo), divisor = lerNumero(f.divisor),
       quociente = lerNumero(f.quociente), resto = lerNumero(f.resto);
  if (!dividendo || !divisor || !quociente || !resto)
    return "its numbers must be written as the game writes numbers";
  if (divisor->casas != 0 || divisor->valor == Racional(0))
    return "the divisor must be a whole number from 1";
  // The quotient's comma is set when the dividend's first decimal comes down.
  if (quociente->casas < dividendo->casas)
    return "the quotient has fewer decimals than the dividend";
  try {
    // The value of one unit in the quotient's last place. For 4,5 divided by 2 with quotient 2,2
    // it is 1/10, so the remainder 0,1 must be below 2 x 1/10 = 0,2.
    Racional casa = Racional(1) / Racional(quociente->casas == 0   ? 1
                                           : quociente->casas == 1 ? 10
                                                                   : 100);
    if (divisor->valor * quociente->valor + resto->valor != dividendo->valor)
      return f.divisor + " x " + f.quociente + " + " + f.resto + " is not " + f.dividendo;
    if (resto->valor >= divisor->valor * casa)
      return "the remainder " + f.resto + " is not less than the divisor";
  } catch (const std::exception& e) {
    // Numbers can read well and still overflow when multiplied; that exception becomes the reason
    // returned.
    return e.what();
  }
  return std::nullopt;
}

}  // namespace golvix

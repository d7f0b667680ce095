#pragma once
// What the read-aloud button says over a phase: the question on show as a
// child says it, then its four answers by their places in the goal.

#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "match/Figura.h"

namespace golvix {

/// A pictorial question said as its long division, the missing number as
/// "quanto": "quarenta e sete dividido por cinco dá nove e sobra quanto?".
std::string falaDaFigura(const Figura& figura);

/// "sete vezes oito." — a question whose answers are plain numbers, which the
/// cards show; "quarenta e dois. Respostas: um, seis vezes sete; …" — one whose
/// answers are sums or equations, read by their places in the goal. `pergunta`
/// is the bank's text; a pictorial question (its text empty) is said by its
/// `figura`. `respostas` are the texts at positions 1 to 4, left to right.
std::string falaDaPergunta(std::string_view pergunta, const std::optional<Figura>& figura,
                           const std::array<std::string, 4>& respostas);

}  // namespace golvix

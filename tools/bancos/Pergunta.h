#pragma once
// One question of a bank read for checking: its kind, its panel and its four
// answers parsed, and whether an answer is right, computed exactly.

#include <optional>
#include <string>
#include <vector>

#include "match/Figura.h"
#include "tools/bancos/Conta.h"

namespace golvix::bancos {

enum class Tipo { Alvo, Expressao, Falta, Divisor, Figura };

/// How a number text is judged against the value it stands for.
using Criterio = bool (*)(const Numero& texto, const Racional& v);

struct Pergunta {
  int numero = 0;
  Tipo tipo = Tipo::Expressao;
  std::string textoPainel;
  /// [0] the right answer, [1..3] the wrong ones, as the bank writes them.
  std::vector<std::string> respostas;
  Conta painel;
  std::vector<Conta> contas;
  const Figura* figura = nullptr;

  /// The panel's numbers that the child reads: the terms of its expression or
  /// equation, without the "?" and without an equation's result.
  std::vector<Racional> termos() const;
  /// The value that the panel asks or shows: an expression's value, an equation's
  /// result, a target number.
  Racional valor() const;
  /// The number the right answer gives for a missing term or a picture.
  std::optional<Racional> numeroCerto() const;
  /// How many terms the answers have: n when all have n, 0 when they mix 2 and 3.
  int termosDasRespostas() const;

  /// Answer i (0 the right one) is right as the game's notation writes it.
  bool certa(std::size_t i) const;
  /// Answer i could be taken for right by a teacher: also when it is the value
  /// cut or rounded to the decimals it shows ("2" or "2,3" for 7:3).
  bool podiaSerCerta(std::size_t i) const;

 private:
  bool julgar(std::size_t i, Criterio escrito) const;
};

/// Reads question q of a bank; the reason when its texts break the notation.
std::optional<std::string> analisar(int q, const std::string& painel,
                                    const std::vector<std::string>& respostas, const Figura* figura,
                                    Pergunta& saida);

/// `texto` writes the value v as the notation asks: v itself when it ends within
/// two decimals, else v cut after one or two decimals.
bool certoNaNotacao(const Numero& texto, const Racional& v);
/// `texto` is v, or v cut or rounded to the decimals that `texto` has.
bool podiaSerCerto(const Numero& texto, const Racional& v);

}  // namespace golvix::bancos

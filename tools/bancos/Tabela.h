#pragma once
// What each of the sixteen banks must ask: the kinds of question at their
// places and in their counts, the numbers they may use, which questions come
// back, and what the phase does differently. One row per phase.

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "match/Banco.h"
#include "tools/bancos/Pergunta.h"

namespace golvix::bancos {

/// The shape of a kind of question.
struct Forma {
  Tipo tipo = Tipo::Expressao;
  /// Terms of the panel's expression or equation; for a target number, of its answers.
  int termos = 2;
  /// The expression ends in " = ?".
  bool igual = false;
  /// Where the "?" of a missing term stands, from 0.
  int falta = -1;
  /// Target number whose answers have three terms, or mix two and three.
  bool misto = false;
};

/// A check of one question: the reason it fails, or nothing.
using Regra = std::function<std::optional<std::string>(const Pergunta&)>;
/// A check of all the questions of a group together.
using RegraDoGrupo = std::function<std::optional<std::string>(const std::vector<const Pergunta*>&)>;

struct Grupo {
  Forma forma;
  /// The questions' numbers; empty where the bank mixes its kinds in an order of its own.
  std::vector<int> posicoes;
  /// How many, where the positions are free.
  int quantos = 0;
  std::vector<Regra> regras;
  RegraDoGrupo doGrupo;
};

/// Which panels of one kind occur more than once. Every other panel occurs once.
struct Repeticoes {
  /// How often each repeated panel occurs, largest first: {2, 2, 2} is three panels twice.
  std::vector<int> vezes;
  /// Instead of `vezes`: at least two panels come back, each two or three times.
  bool varias = false;
  /// A question that comes back shares no answer with its other occurrences (but
  /// its value, where only the wrong answers can change).
  bool outrasRespostas = false;
};

struct Linha {
  int parte = 0, fase = 0;
  /// The part's operation: '+', '-', 'x' or ':'.
  char op = '+';
  std::vector<Grupo> grupos;
  std::map<Tipo, Repeticoes> repeticoes;
  Variantes variantes;
  /// The bank asks the same questions as this phase of the part, with the same right answers.
  int mesmasPerguntasDaFase = 0;
};

/// The row of part `parte` (1–4), phase `fase` (1–4).
const Linha& linhaDaTabela(int parte, int fase);

/// How a question of that shape reads, for messages: "a missing term a - ? = c".
std::string descrever(const Forma& f, char op);
/// The question has that shape.
bool combina(const Forma& f, const Pergunta& p);

}  // namespace golvix::bancos

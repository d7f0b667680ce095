#pragma once
// The teacher's report: per player and part the phase reached, points, stars,
// time and whether the part is finished, as the score card reads them, and the
// questions the child missed most. Every cell is the text a teacher sees, made
// safe to show: the plain text, the CSV and the teacher's page are all drawn
// from this one table.

#include <array>
#include <cstddef>
#include <string>
#include <vector>

#include "platform/core/Value.h"
#include "records/ContagensPerguntas.h"

namespace platform {
class LocalStore;
}

namespace golvix {

/// What a cell shows for a value that is not there or cannot be right.
inline constexpr const char* kSemValor = "------";
/// How many missed questions each player's list keeps.
inline constexpr std::size_t kPerguntasMaisErradas = 5;

struct LinhaDaParte {
  std::string operacao;   ///< "Adição"
  std::string fase;       ///< the phase reached, "1" to "4" (4 once finished)
  std::string pontos;     ///< "------" for none, as on the score card
  std::string estrelas;   ///< of a finished part only
  std::string tempo;      ///< as stored; "------" after a Start not yet played
  std::string terminada;  ///< "sim" or "não"
};

struct PerguntaErrada {
  int parte = 0;  ///< 1 to 4, the operation's number
  std::string operacao, fase, pergunta, resposta, acertos, erros, tempoEsgotado;
};

struct JogadorNoRelatorio {
  std::uint32_t indice = 0;  ///< the record's index in the list
  std::string nome;
  std::array<LinhaDaParte, 4> partes;
  LeituraContagens historico = LeituraContagens::Nenhuma;
  /// Most missed first (wrong answers and time-outs together), at most five;
  /// only questions missed at least once.
  std::vector<PerguntaErrada> maisErradas;
};

struct Relatorio {
  enum class Registros { Nenhum, Lidos, Danificados };
  Registros registros = Registros::Nenhum;
  /// Players in the order they registered; deleted ones are left out.
  std::vector<JogadorNoRelatorio> jogadores;
  std::size_t apagados = 0;
};

/// Column headings, and the cells of a row in the same order.
inline constexpr std::array<const char*, 6> kColunasDaParte = {"Operação", "Fase",  "Pontos",
                                                               "Estrelas", "Tempo", "Terminada"};
inline constexpr std::array<const char*, 7> kColunasDasPerguntas = {
    "Operação", "Fase", "Pergunta", "Resposta certa", "Acertos", "Erros", "Tempo esgotado"};
std::array<std::string, 6> celulas(const LinhaDaParte& l);
std::array<std::string, 7> celulas(const PerguntaErrada& e);

inline constexpr const char* kTituloRelatorio = "Golvix: relatório do professor";
inline constexpr const char* kTituloPerguntas = "Perguntas que mais errou";

/// The line under the title: how many players, how many deleted ones are left
/// out, or why there are none to show.
std::string resumo(const Relatorio& rel);
/// What stands in place of a player's missed questions, or "" when they follow.
std::string semPerguntas(const JogadorNoRelatorio& j);

/// The report of the players in `pontuacao` (index 0 the placeholder), with the
/// question counts kept in `store`.
Relatorio montarRelatorio(const platform::List& pontuacao, platform::LocalStore& store);
/// The report of what `store` holds. Reads only: damaged records are reported,
/// not moved aside.
Relatorio lerRelatorio(platform::LocalStore& store);

/// Text that came from the store, fit to show: invalid UTF-8 becomes U+FFFD,
/// line breaks, tabs and other control characters a blank, and invisible
/// format characters (direction overrides among them) are dropped.
std::string textoVisivel(std::string_view bruto);

/// The operation's name, "Adição" to "Divisão".
const char* nomeDaOperacao(int parte);

}  // namespace golvix

/*
 * Writes the report as text, one block per player: the name, the table of parts, then a note or
 * the table of missed questions. Both tables share one template, which measures all cells before
 * it writes the first row. Widths are counted in terminal columns, not bytes, so accented names do
 * not push the columns out of line.
 */
#include "records/RelatorioTexto.h"

#include <algorithm>
#include <vector>

#include "records/LarguraNoTerminal.h"

namespace golvix {

namespace {

constexpr const char* kRecuo = "  ";
constexpr std::size_t kEntreColunas = 2;

// Rows of cells under their headings, each column as wide as its widest cell;
// no blanks after the last one.
template <std::size_t N, class Linha>
void tabela(std::string& out, const std::array<const char*, N>& titulos,
            const std::vector<Linha>& linhas) {
  // Row 0 holds the headings, so they count towards the widths too.
  std::vector<std::array<std::string, N>> celulasDe{{}};
  for (std::size_t c = 0; c < N; ++c) celulasDe[0][c] = titulos[c];
  for (const Linha& l : linhas) celulasDe.push_back(celulas(l));
  std::array<std::size_t, N> largura{};
  for (const auto& cs : celulasDe)
    for (std::size_t c = 0; c < N; ++c) largura[c] = std::max(largura[c], larguraNoTerminal(cs[c]));
  for (const auto& cs : celulasDe) {
    std::string linha = kRecuo;
    for (std::size_t c = 0; c < N; ++c) {
      linha += cs[c];
      // "Adição" (6) in a column as wide as "Multiplicação" (13) gets 13 - 6 + 2 = 9 blanks.
      if (c + 1 < N) linha.append(largura[c] - larguraNoTerminal(cs[c]) + kEntreColunas, ' ');
    }
    while (linha.back() == ' ') linha.pop_back();
    out += linha + "\n";
  }
}

}  // namespace

std::string relatorioEmTexto(const Relatorio& rel) {
  std::string out = std::string(kTituloRelatorio) + "\n" + resumo(rel) + "\n";
  for (const JogadorNoRelatorio& j : rel.jogadores) {
    out += "\n" + j.nome + "\n";
    tabela(out, kColunasDaParte, std::vector<LinhaDaParte>(j.partes.begin(), j.partes.end()));
    if (std::string nota = semPerguntas(j); !nota.empty()) {
      out += kRecuo + nota + "\n";
    } else {
      out += std::string(kRecuo) + kTituloPerguntas + ":\n";
      tabela(out, kColunasDasPerguntas, j.maisErradas);
    }
  }
  return out;
}

}  // namespace golvix

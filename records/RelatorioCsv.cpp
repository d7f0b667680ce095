#include "records/RelatorioCsv.h"

#include <vector>

namespace golvix {

namespace {

// A spreadsheet runs a cell that begins with one of these as a formula: a
// name typed by a child must stay a name. The quote that keeps it text is
// what spreadsheets themselves put there. Our own "------" is left alone.
bool pareceFormula(const std::string& s) {
  return !s.empty() && s != kSemValor &&
         std::string_view("=+-@\t\r").find(s[0]) != std::string_view::npos;
}

std::string campo(const std::string& bruto) {
  std::string s = pareceFormula(bruto) ? "'" + bruto : bruto;
  if (s.find_first_of(",\"\r\n") == std::string::npos) return s;
  std::string q = "\"";
  for (char c : s) {
    if (c == '"') q += '"';
    q += c;
  }
  return q + "\"";
}

void linha(std::string& out, const std::vector<std::string>& campos) {
  for (std::size_t i = 0; i < campos.size(); ++i) {
    if (i) out += ',';
    out += campo(campos[i]);
  }
  out += "\r\n";
}

}  // namespace

std::string relatorioEmCsv(const Relatorio& rel) {
  std::string out;
  // Tipo, Jogador, then the part's columns, then the question's own ones.
  std::vector<std::string> titulos{"Tipo", "Jogador"};
  titulos.insert(titulos.end(), kColunasDaParte.begin(), kColunasDaParte.end());
  titulos.insert(titulos.end(), kColunasDasPerguntas.begin() + 2, kColunasDasPerguntas.end());
  linha(out, titulos);
  for (const JogadorNoRelatorio& j : rel.jogadores) {
    for (const LinhaDaParte& p : j.partes) {
      std::vector<std::string> c{"parte", j.nome};
      for (std::string& s : celulas(p)) c.push_back(std::move(s));
      c.resize(titulos.size());
      linha(out, c);
    }
    for (const PerguntaErrada& e : j.maisErradas) {
      auto cs = celulas(e);
      std::vector<std::string> c{"pergunta", j.nome, cs[0], cs[1]};
      c.resize(2 + kColunasDaParte.size());
      c.insert(c.end(), cs.begin() + 2, cs.end());
      linha(out, c);
    }
  }
  return out;
}

}  // namespace golvix

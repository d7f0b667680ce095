/*
 * Turns player records and question counts into a table of texts ready to show. lerRelatorio
 * checks what the store holds and hands a valid list to montarRelatorio, which can also be called
 * directly with a list in memory; that one leaves out deleted records and fills each player's part
 * rows and missed questions. Stored text passes through textoVisivel on the way, so the views can
 * print the cells as they are.
 */
#include "records/Relatorio.h"

#include <algorithm>
#include <limits>
#include <optional>
#include <tuple>

#include "platform/core/Utf8.h"
#include "platform/store/LocalStore.h"
#include "records/ArquivoRegistros.h"
#include "records/NumerosGuardados.h"
#include "records/RegistroAluno.h"

namespace golvix {

using platform::List;
using platform::Record;
using platform::Value;

namespace {

std::string numeroOuNada(std::optional<std::uint32_t> n) {
  return n ? std::to_string(*n) : kSemValor;
}

// The cells of one part, each as the score card reads its key.
LinhaDaParte linhaDaParte(const Record& r, int n) {
  LinhaDaParte l;
  l.operacao = nomeDaOperacao(n);
  const Value& finalizado = r.get(chave("finalizado", n));
  bool terminada = finalizado.asBool();
  l.terminada = !finalizado.isBool() ? kSemValor : terminada ? "sim" : "não";
  // A finished part holds phase 1 again once its closing message was shown.
  std::optional<std::uint32_t> fase = faseGuardada(r, n);
  // Both cases show 4: a stored 5 is no phase a player can be in, and a finished part's 1 would
  // look like no progress. An unreadable phase stays "------" even when the part is finished.
  if (fase && (*fase == 5 || terminada)) fase = 4;
  l.fase = numeroOuNada(fase);
  std::optional<std::uint32_t> pontos = pontosGuardados(r, n);
  l.pontos = pontos && *pontos != 0 ? std::to_string(*pontos) : kSemValor;
  // A new record starts with 3 stars, so an unfinished part would otherwise show stars nobody has
  // earned.
  l.estrelas = terminada ? numeroOuNada(estrelasGuardadas(r, n)) : kSemValor;
  const Value& tempo = r.get(chave("tempoFase", n));
  // A text is shown as stored, so the default "" gives an empty cell; a whole number gives its
  // digits and other values "------".
  l.tempo = tempo.isText()
                ? textoVisivel(tempo.asText())
                : numeroOuNada(numeroInteiro(tempo, 0, std::numeric_limits<std::uint32_t>::max()));
  return l;
}

std::uint64_t perdas(const Contagem& c) {
  // One count is widened to 64 bits before the addition, so two large 32-bit counts cannot wrap
  // round to a small sum.
  return std::uint64_t{c.erradas} + c.tempoEsgotado;
}

std::vector<PerguntaErrada> maisErradas(std::vector<Contagem> contagens) {
  std::erase_if(contagens, [](const Contagem& c) { return perdas(c) == 0; });
  // Most missed first; then the wrong answers, then where the question stands.
  std::stable_sort(contagens.begin(), contagens.end(), [](const Contagem& a, const Contagem& b) {
    // With 3 misses each, 3 wrong and 0 time-outs come before 1 wrong and 2 time-outs; 4 misses of
    // either kind come before both.
    if (perdas(a) != perdas(b)) return perdas(a) > perdas(b);
    if (a.erradas != b.erradas) return a.erradas > b.erradas;
    const Pergunta &p = a.pergunta, &q = b.pergunta;
    return std::tie(p.parte, p.fase, p.numero) < std::tie(q.parte, q.fase, q.numero);
  });
  // The test matters because resize would also lengthen a shorter list, padding it with blank
  // questions.
  if (contagens.size() > kPerguntasMaisErradas) contagens.resize(kPerguntasMaisErradas);
  std::vector<PerguntaErrada> out;
  for (const Contagem& c : contagens) {
    const Pergunta& p = c.pergunta;
    PerguntaErrada e;
    e.parte = p.parte;
    e.operacao = nomeDaOperacao(p.parte);
    e.fase = std::to_string(p.fase);
    e.pergunta =
        p.texto.empty() ? "conta armada nº " + std::to_string(p.numero) : textoVisivel(p.texto);
    e.resposta = textoVisivel(p.resposta);
    e.acertos = std::to_string(c.certas);
    e.erros = std::to_string(c.erradas);
    e.tempoEsgotado = std::to_string(c.tempoEsgotado);
    out.push_back(std::move(e));
  }
  return out;
}

}  // namespace

const char* nomeDaOperacao(int parte) {
  static constexpr const char* kNomes[] = {"", "Adição", "Subtração", "Multiplicação", "Divisão"};
  // The blank at index 0 lets parts 1 to 4 index the table directly; other numbers give "" instead
  // of reading outside it.
  return parte >= 1 && parte <= 4 ? kNomes[parte] : "";
}

std::string textoVisivel(std::string_view bruto) {
  namespace utf8 = platform::utf8;
  std::string limpo;
  for (std::size_t i = 0; i < bruto.size();) {
    utf8::Decoded d = utf8::decode(bruto, i);
    char32_t c = d.codepoint;
    // U+2028 and U+2029 break lines too, though they lie outside the control ranges. A blank in
    // their place keeps words apart: "Ana\nLima" becomes "Ana Lima".
    bool controle = c < 0x20 || (c >= 0x7F && c <= 0x9F) || c == 0x2028 || c == 0x2029;
    utf8::append(limpo, controle ? U' ' : c);
    i += d.length;
  }
  return utf8::printableOnly(limpo);
}

std::array<std::string, 6> celulas(const LinhaDaParte& l) {
  return {l.operacao, l.fase, l.pontos, l.estrelas, l.tempo, l.terminada};
}

std::array<std::string, 7> celulas(const PerguntaErrada& e) {
  return {e.operacao, e.fase, e.pergunta, e.resposta, e.acertos, e.erros, e.tempoEsgotado};
}

std::string resumo(const Relatorio& rel) {
  if (rel.registros == Relatorio::Registros::Danificados)
    return "Os registros dos jogadores estão danificados e não podem ser lidos.";
  std::string s;
  auto contar = [&s](std::size_t n, const char* um, const char* varios) {
    s.append(std::to_string(n)).append(n == 1 ? um : varios);
  };
  if (rel.jogadores.empty())
    s = rel.apagados == 0 ? "Nenhum jogador registrado ainda." : "Nenhum jogador.";
  else
    contar(rel.jogadores.size(), " jogador.", " jogadores.");
  // One player shown and two deleted give "1 jogador. 2 jogadores apagados não aparecem."
  if (rel.apagados > 0) {
    s.push_back(' ');
    contar(rel.apagados, " jogador apagado não aparece.", " jogadores apagados não aparecem.");
  }
  return s;
}

std::string semPerguntas(const JogadorNoRelatorio& j) {
  switch (j.historico) {
    case LeituraContagens::Nenhuma:
      return "Ainda sem histórico de perguntas.";
    case LeituraContagens::Danificadas:
      return "O histórico de perguntas está danificado.";
    case LeituraContagens::Lidas:
      break;
  }
  return j.maisErradas.empty() ? "Nenhuma pergunta errada até agora." : "";
}

Relatorio montarRelatorio(const List& pontuacao, platform::LocalStore& store) {
  Relatorio rel;
  rel.registros = Relatorio::Registros::Lidos;
  for (std::size_t i = 1; i < pontuacao.size(); ++i) {
    const Record& r = pontuacao[i].asRecord();
    // A deleted player is gone from the game; the teacher does not see them either.
    if (r.get("apagado").asBool()) {
      ++rel.apagados;
      continue;
    }
    JogadorNoRelatorio j;
    // The place in the list, not the row in the report: it picks the player's store of counts, so
    // skipped records must not shift it.
    j.indice = static_cast<std::uint32_t>(i);
    j.nome = textoVisivel(r.get("nomeAluno").asText());
    for (int n = 1; n <= kPartes; ++n)
      j.partes[static_cast<std::size_t>(n - 1)] = linhaDaParte(r, n);
    std::vector<Contagem> contagens;
    // Looked up under the name as stored, since the cleaned j.nome can differ from it and would
    // then not match the one kept with the counts.
    j.historico = lerContagens(store, j.indice, r.get("nomeAluno").asText(), contagens);
    j.maisErradas = maisErradas(std::move(contagens));
    rel.jogadores.push_back(std::move(j));
  }
  return rel;
}

Relatorio lerRelatorio(platform::LocalStore& store) {
  auto& s = store.store(kStoreRegistros);
  if (!s.contains(kChaveRegistros)) return {};
  const Value& v = s.get(kChaveRegistros);
  if (!listaValida(v)) {
    Relatorio rel;
    rel.registros = Relatorio::Registros::Danificados;
    return rel;
  }
  return montarRelatorio(v.asList(), store);
}

}  // namespace golvix

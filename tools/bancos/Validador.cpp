/*
 * Checks a phase's question bank by reading it, computing its answers and comparing it with the
 * phase's row of the table. validarBanco takes part and phase from the file name, has ler parse
 * the questions into a Lido, and passes row and Lido to Verificacao::tudo. That method first
 * assigns questions to the row's groups, because the later checks depend on the group. Faults
 * collect in one vector that the caller owns, so one fault does not keep the remaining checks from
 * running. Where the row ties the bank to another phase, the two banks are compared last.
 */
#include "tools/bancos/Validador.h"

#include <algorithm>
#include <cctype>
#include <map>
#include <set>

#include "match/Banco.h"
#include "tools/bancos/Tabela.h"

namespace golvix::bancos {

namespace {
// Two indexings meet here: the arrays inside `banco` are read with the question number q itself,
// the two vectors with q - 1. ler adds an entry to both vectors even for a question that fails, so
// the places stay aligned. Test `lida` before using a question.
struct Lido {
  Banco banco;
  std::vector<Pergunta> perguntas;  // [q - 1]; a question that could not be read stays default
  std::vector<bool> lida;
};

std::string aspas(const std::string& s) {
  return "\"" + s + "\"";
}

std::string vezes(int n) {
  return n == 2 ? "twice" : n == 3 ? "three times" : std::to_string(n) + " times";
}

// Works out the shape from the question itself, so that a message can set what was found beside
// what the row asks. For a target number, termosDasRespostas() giving 0 stands for answers of
// mixed length, described as three terms with `misto` set.
Forma formaDe(const Pergunta& p) {
  Forma f{p.tipo};
  const Lado& e = p.painel.esquerda;
  if (p.tipo == Tipo::Alvo) {
    int n = p.termosDasRespostas();
    f.termos = n == 0 ? 3 : n;
    f.misto = n == 0;
  } else {
    f.termos = static_cast<int>(e.termos.size());
    f.igual = p.painel.direita.has_value();
    f.falta = e.interrogacao();
  }
  return f;
}

// The operation the question uses, where it shows one.
std::vector<char> operacoes(const Pergunta& p) {
  // A target number or divisor question shows its operation in the answers, not in the panel, so
  // those are read from `contas`. A kind named in neither test gives an empty list, and the
  // operation check in pergunta then passes it.
  std::vector<char> ops;
  if (p.tipo == Tipo::Expressao || p.tipo == Tipo::Falta) ops.push_back(p.painel.esquerda.op);
  if (p.tipo == Tipo::Alvo || p.tipo == Tipo::Divisor)
    for (const auto& c : p.contas) ops.push_back(c.esquerda.op);
  return ops;
}

// Gives the tail of a "not right" message: the value the panel or the answer really has, or the
// defect of the picture's division. An exception while computing becomes the tail itself, so the
// fault about the answer is still reported.
std::string porQueErrada(const Pergunta& p, std::size_t i) {
  try {
    switch (p.tipo) {
      case Tipo::Expressao:
        return "; " + p.textoPainel + " is " + escrever(p.valor());
      case Tipo::Alvo:
        return "; " + p.respostas[i] + " is " + escrever(p.contas[i].esquerda.valor());
      case Tipo::Figura:
        if (auto d = defeitoDaDivisao(p.figura->com(p.respostas[i]))) return "; " + *d;
        return "";
      default:
        return "";
    }
  } catch (const std::exception& e) {
    return std::string("; ") + e.what();
  }
}

// Holds the bank's name and a reference to the caller's fault list, which must outlive it. Faults
// are added in the order the checks run, not sorted by question.
class Verificacao {
 public:
  Verificacao(std::string nome, std::vector<Falha>& falhas)
      : nome_(std::move(nome)), falhas_(falhas) {}

  void falha(int q, std::string motivo) { falhas_.push_back({nome_, q, std::move(motivo)}); }

  // posicoes must run first, as it fills `grupoDe`. A question that could not be read, or that
  // fits no group, is missing from that map and has already been reported, so its group's rules
  // are not run on it.
  void tudo(const Linha& linha, const Lido& lido) {
    std::map<int, const Grupo*> grupoDe;
    posicoes(linha, lido, grupoDe);
    for (int q = 1; q <= Banco::kPerguntas; ++q) {
      if (!lido.lida[q - 1] || !grupoDe.count(q)) continue;
      pergunta(linha, *grupoDe[q], lido.perguntas[q - 1]);
    }
    for (const auto& g : linha.grupos) {
      if (!g.doGrupo) continue;
      std::vector<const Pergunta*> ps;
      // Groups are told apart by address, so the row must be the same object posicoes saw. The map
      // runs by question number, which hands the group's rule its questions in ascending order.
      // Questions of the wrong shape are left out.
      for (auto [q, grupo] : grupoDe)
        if (grupo == &g) ps.push_back(&lido.perguntas[q - 1]);
      if (auto motivo = g.doGrupo(ps)) falha(0, *motivo);
    }
    repeticoes(linha, lido);
    variantes(linha, lido.banco.variantes);
  }

 private:
  // Each question's kind at its place, or in the counts of a bank that mixes them.
  void posicoes(const Linha& linha, const Lido& lido, std::map<int, const Grupo*>& grupoDe) {
    // Places claimed by a group with fixed positions. A place goes in even if its question is
    // unread or has the wrong shape; otherwise the second pass would judge the question again as a
    // free one.
    std::set<int> fixas;
    for (const auto& g : linha.grupos)
      for (int q : g.posicoes) {
        fixas.insert(q);
        if (!lido.lida[q - 1]) continue;
        const Pergunta& p = lido.perguntas[q - 1];
        if (combina(g.forma, p))
          grupoDe[q] = &g;
        else
          falha(q, "should be " + descrever(g.forma, linha.op) + ", not " +
                       descrever(formaDe(p), linha.op));
      }
    std::map<const Grupo*, std::vector<int>> livres;
    for (int q = 1; q <= Banco::kPerguntas; ++q) {
      if (fixas.count(q) || !lido.lida[q - 1]) continue;
      const Pergunta& p = lido.perguntas[q - 1];
      // The search does not stop at the first match: if several free groups fit the question, the
      // last one in the row takes it.
      const Grupo* achado = nullptr;
      for (const auto& g : linha.grupos)
        if (g.posicoes.empty() && combina(g.forma, p)) achado = &g;
      if (!achado) {
        falha(q, descrever(formaDe(p), linha.op) + " does not belong in this phase");
        continue;
      }
      grupoDe[q] = achado;
      livres[achado].push_back(q);
    }
    for (const auto& g : linha.grupos) {
      if (!g.posicoes.empty()) continue;
      // Indexing creates an empty list for a group that no question matched, so a count of 0 is
      // compared too. The numbers were added in ascending order, so front and back are the
      // extremes: 4, 5, 6 gives 6 - 4 + 1 = 3, the size, and is one block; 4, 6, 7 gives 4 against
      // a size of 3 and is not.
      const auto& qs = livres[&g];
      if (static_cast<int>(qs.size()) != g.quantos)
        falha(0, "has " + std::to_string(qs.size()) + " questions that are " +
                     descrever(g.forma, linha.op) + "; the phase asks " +
                     std::to_string(g.quantos));
      // A mixed bank has its kinds follow one another, not stand in blocks.
      if (qs.size() >= 2 && qs.back() - qs.front() + 1 == static_cast<int>(qs.size()))
        falha(0, "puts all its questions that are " + descrever(g.forma, linha.op) +
                     " in one block (" + std::to_string(qs.front()) + " to " +
                     std::to_string(qs.back()) + "); this phase mixes its kinds");
    }
  }

  // A wrong operation ends the checks of this question, since one message covers it; failed rules
  // add up instead. An exception from the arithmetic is turned into a fault on this question, and
  // the bank's other questions are still checked.
  void pergunta(const Linha& linha, const Grupo& g, const Pergunta& p) {
    const int q = p.numero;
    try {
      for (char op : operacoes(p))
        if (op != linha.op)
          return falha(q, std::string("uses '") + op + "' in a phase of '" + linha.op + "'");
      for (const auto& regra : g.regras)
        if (auto motivo = regra(p)) falha(q, *motivo);
      if (linha.op == '-') semNegativos(p);
      // Answer 0 is the one that must be right, and those from 1 on must be wrong. The wrong ones
      // go through the broader podiaSerCerta, so a value that is merely rounded is refused as
      // well.
      if (!p.certa(0))
        falha(q,
              "the right answer " + aspas(p.respostas[0]) + " is not right" + porQueErrada(p, 0));
      for (std::size_t i = 1; i < p.respostas.size(); ++i)
        if (p.podiaSerCerta(i))
          falha(q, "the wrong answer " + aspas(p.respostas[i]) +
                       " is right too (a value cut or rounded counts as right)");
    } catch (const std::exception& e) {
      falha(q, std::string("cannot be computed: ") + e.what());
    }
  }

  // Children of these ages do not meet numbers below zero.
  void semNegativos(const Pergunta& p) {
    // A side with a "?" leaves before its numbers are read, as the missing term has none to
    // compare. 3 - 5 is reported because 3 < 5, while 5 - 5 passes, since zero is allowed.
    auto olhar = [&](const Lado& l, const std::string& texto) {
      if (l.op != '-' || l.interrogacao() >= 0) return;
      if (l.termos[0].numero->valor < l.termos[1].numero->valor)
        falha(p.numero, aspas(texto) + " goes below zero");
    };
    olhar(p.painel.esquerda, p.textoPainel);
    for (std::size_t i = 0; i < p.contas.size(); ++i) olhar(p.contas[i].esquerda, p.respostas[i]);
  }

  // Counts equal panel texts separately for each kind, so the same text under two kinds is no
  // repeat. Pictures are left out of the count.
  void repeticoes(const Linha& linha, const Lido& lido) {
    std::map<Tipo, std::map<std::string, std::vector<int>>> porPainel;
    for (int q = 1; q <= Banco::kPerguntas; ++q)
      if (lido.lida[q - 1] && lido.perguntas[q - 1].tipo != Tipo::Figura)
        porPainel[lido.perguntas[q - 1].tipo][lido.perguntas[q - 1].textoPainel].push_back(q);
    for (const auto& [tipo, paineis] : porPainel) {
      // A kind without an entry in the row gets a default Repeticoes, whose empty `vezes` means
      // that no panel may come back.
      auto regra = linha.repeticoes.count(tipo) ? linha.repeticoes.at(tipo) : Repeticoes{};
      std::vector<int> achadas;
      std::string quais;
      for (const auto& [texto, qs] : paineis)
        if (qs.size() > 1) {
          achadas.push_back(static_cast<int>(qs.size()));
          quais += (quais.empty() ? "" : ", ") + aspas(texto) + " " + vezes(int(qs.size()));
          if (regra.outrasRespostas) outrasRespostas(lido, qs);
        }
      // Sorted from largest to smallest because `vezes` is written that way and the vectors are
      // compared place by place: panels found 2, 3 and 2 times become {3, 2, 2}.
      std::sort(achadas.rbegin(), achadas.rend());
      bool ok = regra.varias ? achadas.size() >= 2 && std::all_of(achadas.begin(), achadas.end(),
                                                                  [](int n) { return n <= 3; })
                             : achadas == regra.vezes;
      if (ok) continue;
      std::string pedido;
      if (regra.varias) {
        pedido = "several panels two or three times";
      } else if (regra.vezes.empty()) {
        pedido = "no panel twice";
      } else {
        // Counts how many panels share each number of times. {3, 2, 2} becomes 2 -> 2 and 3 -> 1,
        // and reads "2 panels twice and 1 panel three times".
        std::map<int, int> n;
        for (int v : regra.vezes) ++n[v];
        for (auto [v, k] : n)
          pedido += (pedido.empty() ? "" : " and ") + std::to_string(k) + " panel" +
                    (k > 1 ? "s " : " ") + vezes(v);
      }
      falha(0, "repeats " + (quais.empty() ? std::string("no panel") : quais) +
                   " among questions that are " + descrever(Forma{tipo}, linha.op) +
                   "; the phase asks " + pedido);
    }
  }

  // A question asked again gets other answers; an expression keeps its value.
  void outrasRespostas(const Lido& lido, const std::vector<int>& qs) {
    // Compares each pair of occurrences; the numbers ascend, so the fault lands on the later
    // question of the pair.
    for (std::size_t a = 0; a < qs.size(); ++a)
      for (std::size_t b = a + 1; b < qs.size(); ++b) {
        const Pergunta& p = lido.perguntas[qs[a] - 1];
        const Pergunta& r = lido.perguntas[qs[b] - 1];
        // The same expression or missing term has the same right value each time, so the later
        // question's answer 0 is exempt. Its wrong answers are still held against all the answers
        // of the earlier one.
        bool mesmoValor = p.tipo == Tipo::Expressao || p.tipo == Tipo::Falta;
        for (std::size_t i = mesmoValor ? 1 : 0; i < r.respostas.size(); ++i)
          if (std::find(p.respostas.begin(), p.respostas.end(), r.respostas[i]) !=
              p.respostas.end())
            falha(r.numero, "asks again what question " + std::to_string(p.numero) +
                                " asks, and must do it with other answers, but repeats " +
                                aspas(r.respostas[i]));
      }
  }

  void variantes(const Linha& linha, const Variantes& v) {
    const Variantes& e = linha.variantes;
    // Prints without decimals, 50 instead of 50.000000. It serves the messages alone; the
    // comparisons below use the values uncut.
    auto x = [](double d) { return std::to_string(static_cast<long>(d)); };
    if (v.acertoAtalho != e.acertoAtalho)
      falha(0, "botaoAcerto sets " + x(v.acertoAtalho) + " points; this phase's sets " +
                   x(e.acertoAtalho));
    if (v.estrelasAtalho != e.estrelasAtalho)
      falha(0, "botaoAcerto sets " + x(v.estrelasAtalho) + " stars; this phase's sets " +
                   x(e.estrelasAtalho));
    if (v.abaixarTrilha != e.abaixarTrilha)
      falha(0, std::string("this phase ") + (e.abaixarTrilha ? "lowers" : "does not lower") +
                   " the soundtrack during a kick (abaixarTrilha)");
    if (v.parabensNoFim != e.parabensNoFim)
      falha(0, std::string("this phase ") + (e.parabensNoFim ? "shows" : "does not show") +
                   " the congratulation dialog after its last question (parabensNoFim)");
    if (v.figurasDepoisDe != e.figurasDepoisDe)
      falha(0, "figurasDepoisDe is " + x(v.figurasDepoisDe) +
                   "; this phase's pictures come after question " + x(e.figurasDepoisDe));
  }

  std::string nome_;
  std::vector<Falha>& falhas_;
};

// A bank the reader refuses gives a single fault and no Lido, which ends its validation. A
// question that analisar refuses gives a fault of its own, and the reading goes on.
std::optional<Lido> ler(const std::filesystem::path& arquivo, Verificacao& v) {
  std::string erro;
  auto banco = lerBanco(arquivo, &erro);
  if (!banco) {
    // The reader names the file itself, and the question where it has one.
    std::string motivo =
        erro.substr(erro.find(": ") == std::string::npos ? 0 : erro.find(": ") + 2);
    // Moves the question number out of the reader's text into the fault. With "question 12: text",
    // `fim` starts at 9, just past "question ", and stops at 11; q is 12, and the cut at 11 + 1 +
    // 1 = 13 leaves "text".
    int q = 0;
    if (motivo.rfind("question ", 0) == 0) {
      std::size_t fim = 9;
      while (fim < motivo.size() && std::isdigit(static_cast<unsigned char>(motivo[fim]))) ++fim;
      q = fim > 9 ? std::stoi(motivo.substr(9, fim - 9)) : 0;
      if (q) motivo = motivo.substr(fim + (fim < motivo.size() && motivo[fim] == ':') + 1);
    }
    v.falha(q, motivo);
    return std::nullopt;
  }
  Lido lido{std::move(*banco), {}, {}};
  for (int q = 1; q <= Banco::kPerguntas; ++q) {
    Pergunta p;
    // Slot 0 of the alternatives is passed over, so alternative 1, the right one, becomes answer 0
    // of the Pergunta.
    const auto& alts = lido.banco.alternativa_[q];
    const auto& figura = lido.banco.figuras[q];
    auto motivo = analisar(q, lido.banco.Array_pergunta[q], {alts.begin() + 1, alts.end()},
                           figura ? &*figura : nullptr, p);
    if (motivo) v.falha(q, *motivo);
    lido.lida.push_back(!motivo);
    lido.perguntas.push_back(std::move(p));
  }
  return lido;
}

// The length is compared first, so the fixed offsets after it lie within the name. In
// "parte2_fase3.banco.json" the digits stand at 5 and 11. The range test also refuses characters
// that are no digits: 'N' - '0' is 30.
std::optional<std::pair<int, int>> parteEFase(const std::filesystem::path& arquivo) {
  std::string s = arquivo.filename().string();
  if (s.size() != std::string("parteN_faseM.banco.json").size() || s.rfind("parte", 0) != 0 ||
      s.substr(6, 5) != "_fase" || s.substr(12) != ".banco.json")
    return std::nullopt;
  int n = s[5] - '0', m = s[11] - '0';
  if (n < 1 || n > 4 || m < 1 || m > 4) return std::nullopt;
  return std::pair{n, m};
}

// Builds the path that parteEFase can take apart: part 2, phase 3 gives
// parte2/parte2_fase3.banco.json below the assets folder.
std::filesystem::path caminho(const std::filesystem::path& assets, int n, int m) {
  std::string p = "parte" + std::to_string(n);
  return assets / p / (p + "_fase" + std::to_string(m) + ".banco.json");
}
}  // namespace

std::string Falha::texto() const {
  return banco + (pergunta ? ", question " + std::to_string(pergunta) : std::string()) + ": " +
         motivo;
}

// Stops early in two cases, a name that gives no row and a bank that cannot be read, because
// nothing after them could be judged. Each leaves its fault in the list.
std::vector<Falha> validarBanco(const std::filesystem::path& arquivo) {
  std::vector<Falha> falhas;
  Verificacao v(arquivo.filename().string(), falhas);
  auto pf = parteEFase(arquivo);
  if (!pf) {
    v.falha(0, "is not named as a phase's bank, parteN_faseM.banco.json");
    return falhas;
  }
  const Linha& linha = linhaDaTabela(pf->first, pf->second);
  auto lido = ler(arquivo, v);
  if (!lido) return falhas;
  v.tudo(linha, *lido);
  if (linha.mesmasPerguntasDaFase) {
    // The bank lies in its part's folder inside the assets, so going up twice from the file gives
    // the folder caminho expects. The other bank's own faults are not gathered here, just the fact
    // that it cannot be read.
    auto outro = lerBanco(
        caminho(arquivo.parent_path().parent_path(), pf->first, linha.mesmasPerguntasDaFase),
        nullptr);
    if (!outro) {
      v.falha(0, "must ask the questions of phase " + std::to_string(linha.mesmasPerguntasDaFase) +
                     ", whose bank cannot be read");
    } else {
      // Panel text and right answer must match character by character; the wrong answers may
      // differ between the two phases.
      for (int q = 1; q <= Banco::kPerguntas; ++q)
        if (outro->Array_pergunta[q] != lido->banco.Array_pergunta[q] ||
            outro->alternativa_[q][1] != lido->banco.alternativa_[q][1])
          v.falha(q, "must ask what question " + std::to_string(q) + " of phase " +
                         std::to_string(linha.mesmasPerguntasDaFase) + " asks, " +
                         aspas(outro->Array_pergunta[q]) + " with the answer " +
                         aspas(outro->alternativa_[q][1]));
    }
  }
  return falhas;
}

// Goes by part, then by phase. A missing or unreadable bank adds its fault and the loop carries on
// with the next.
std::vector<Falha> validarBancos(const std::filesystem::path& assets) {
  std::vector<Falha> falhas;
  for (int n = 1; n <= 4; ++n)
    for (int m = 1; m <= 4; ++m) {
      auto f = validarBanco(caminho(assets, n, m));
      falhas.insert(falhas.end(), f.begin(), f.end());
    }
  return falhas;
}

}  // namespace golvix::bancos

/*
 * Sets out what the questions of each part and phase must look like and checks a question against
 * it. construir builds the table once, on the first call to linhaDaTabela: each row has groups of
 * questions, and each group has a Forma, its places or a count, and rules. A rule is a function
 * that gives nothing for a sound question and otherwise the reason as text. Rules read terms and
 * optionals untested, so combina must have accepted a question for the group's Forma before that
 * group's rules run on it.
 */
#include "tools/bancos/Tabela.h"

#include <algorithm>
#include <stdexcept>

namespace golvix::bancos {

namespace {
using R = Racional;
using Numeros = std::function<std::vector<R>(const Pergunta&)>;

// The places a to b plus any extras, sorted: de(1, 17, {26}) is 1 to 17 and 26. Repeated places
// are not removed.
std::vector<int> de(int a, int b, std::vector<int> mais = {}) {
  std::vector<int> v;
  for (int i = a; i <= b; ++i) v.push_back(i);
  v.insert(v.end(), mais.begin(), mais.end());
  std::sort(v.begin(), v.end());
  return v;
}

// The complement: the places of a bank that are not in the list. It lets one group take whatever
// the others leave, with no overlap.
std::vector<int> menos(const std::vector<int>& tirar) {
  std::vector<int> v;
  for (int i = 1; i <= Banco::kPerguntas; ++i)
    if (std::find(tirar.begin(), tirar.end(), i) == tirar.end()) v.push_back(i);
  return v;
}

// A "?" is skipped, so the result can be shorter than the side.
std::vector<R> termosDe(const Lado& l) {
  std::vector<R> v;
  for (const auto& t : l.termos)
    if (t.numero) v.push_back(t.numero->valor);
  return v;
}

// These pick the numbers that a rule tests. They are objects built at program start, and construir
// copies them into the rules, so linhaDaTabela must not be called from another file's static
// initialiser.
const Numeros doPainel = [](const Pergunta& p) { return p.termos(); };
const Numeros doValor = [](const Pergunta& p) { return std::vector<R>{p.valor()}; };
// Only for questions with a missing term or a picture; for the other kinds numeroCerto is empty
// and must not be dereferenced.
const Numeros doCerto = [](const Pergunta& p) { return std::vector<R>{*p.numeroCerto()}; };
// When the "?" is itself the minuend, the right answer stands in for it: "? - 5 = 9" with the
// right answer 14 is tested as 14.
const Numeros doMinuendo = [](const Pergunta& p) {
  const auto& t = p.painel.esquerda.termos[0];
  return std::vector<R>{t.numero ? t.numero->valor : *p.numeroCerto()};
};
// Takes in the wrong answers as well as the right one, so a limit on answers' terms holds for all
// the choices the child sees.
const Numeros dasRespostas = [](const Pergunta& p) {
  std::vector<R> v;
  for (const auto& c : p.contas) {
    auto t = termosDe(c.esquerda);
    v.insert(v.end(), t.begin(), t.end());
  }
  return v;
};
// Needs a number as the first term of each answer, which analisar assures for a target number,
// since it refuses a "?" there.
const Numeros dosMinuendosDasRespostas = [](const Pergunta& p) {
  std::vector<R> v;
  for (const auto& c : p.contas) v.push_back(c.esquerda.termos[0].numero->valor);
  return v;
};

// Both limits are included, and the first number outside them is reported. A question with no
// numbers to test passes. The returned function holds copies of its arguments, so it outlives this
// call.
Regra entre(std::string oQue, Numeros numeros, R min, R max) {
  return [=](const Pergunta& p) -> std::optional<std::string> {
    for (const auto& n : numeros(p))
      if (n < min || n > max)
        return oQue + " " + escrever(n) + " is outside " + escrever(min) + " to " + escrever(max);
    return std::nullopt;
  };
}

Regra termos(int min, int max) {
  return entre("the term", doPainel, min, max);
}
Regra valor(const char* nome, int min, int max) {
  return entre(nome, doValor, min, max);
}
Regra falta(int min, int max) {
  return entre("the missing number", doCerto, min, max);
}
// The lower limit of 0 belongs to the rule, so callers give only the upper one.
Regra minuendoAte(int max) {
  return entre("the minuend", doMinuendo, 0, max);
}
Regra termosDasRespostas(int min, int max) {
  return entre("the answers' term", dasRespostas, min, max);
}
Regra minuendosDasRespostasAte(int max) {
  return entre("the answers' minuend", dosMinuendosDasRespostas, 0, max);
}

// Divides by 100 and asks for a whole result: 300 gives 3 and passes, 250 gives 2,5 and is
// refused. Zero passes.
Regra multiplosDe100(const char* oQue, Numeros numeros) {
  return [=](const Pergunta& p) -> std::optional<std::string> {
    for (const auto& n : numeros(p))
      if (!(n / R(100)).inteiro())
        return std::string(oQue) + " " + escrever(n) + " is not whole hundreds";
    return std::nullopt;
  };
}

// A two-digit factor (12 to 99) times a one-digit one (2 to 8), in either order.
bool doisPorUm(const Lado& l) {
  // The two ranges do not overlap, so after sorting, the smaller factor can only be the one-digit
  // one: "7 x 45" and "45 x 7" are treated alike.
  auto t = termosDe(l);
  if (t.size() != 2) return false;
  std::sort(t.begin(), t.end());
  return t[0] >= R(2) && t[0] <= R(8) && t[1] >= R(12) && t[1] <= R(99) && t[1].inteiro();
}
// The flag chooses what is tested: every answer of a target-number question, or the panel's own
// expression.
Regra fatoresDoisPorUm(bool respostas) {
  return [=](const Pergunta& p) -> std::optional<std::string> {
    if (!respostas && !doisPorUm(p.painel.esquerda))
      return std::string("\"") + p.textoPainel +
             "\" is not a two-digit number (12 to 99) times 2 to 8";
    if (respostas)
      for (std::size_t i = 0; i < p.contas.size(); ++i)
        if (!doisPorUm(p.contas[i].esquerda))
          return "the answer \"" + p.respostas[i] +
                 "\" is not a two-digit number (12 to 99) times 2 to 8";
    return std::nullopt;
  };
}

// A "?" in the last place fails as well, so the missing factor has to stand earlier.
Regra ultimoFator10ou100() {
  return [](const Pergunta& p) -> std::optional<std::string> {
    const auto& t = p.painel.esquerda.termos.back();
    if (!t.numero || (t.numero->valor != R(10) && t.numero->valor != R(100)))
      return std::string("the last factor must be 10 or 100");
    return std::nullopt;
  };
}

// Limits for a division, where a field left out switches its check off. divisorMin is the
// exception: its 1 applies whenever divisores is empty. Designated initialisers must name the
// fields in the order declared here.
struct Divisoes {
  int dividendoMax = 0;  ///< 0: any
  int digitosMin = 0, digitosMax = 0;
  std::vector<int> divisores = {};  ///< empty: any in divisorMin..divisorMax
  int divisorMin = 1, divisorMax = 0;
  enum Quociente { Qualquer, Exato, NaoInteiro } quociente = Qualquer;
};

// Each side tested must have two terms that are both numbers, as in an expression panel or the
// answers to a target number. The checks run from dividend to divisor to quotient, and the first
// failure is returned.
Regra divisoes(Divisoes d, bool respostas) {
  return [=](const Pergunta& p) -> std::optional<std::string> {
    std::vector<const Lado*> lados;
    if (respostas)
      for (const auto& c : p.contas) lados.push_back(&c.esquerda);
    else
      lados.push_back(&p.painel.esquerda);
    for (const Lado* l : lados) {
      R a = l->termos[0].numero->valor, b = l->termos[1].numero->valor;
      std::string conta = escrever(a) + ":" + escrever(b);
      // Counts the digits of the whole part only: 127,5 is cut to 127 and has 3.
      std::size_t digitos = escrever(a.truncado(0)).size();
      if (d.dividendoMax && a > R(d.dividendoMax))
        return conta + ": the dividend is above " + std::to_string(d.dividendoMax);
      if (d.digitosMin &&
          (digitos < std::size_t(d.digitosMin) || digitos > std::size_t(d.digitosMax)))
        return conta + ": the dividend has " + std::to_string(digitos) + " digits, not " +
               std::to_string(d.digitosMin) + " to " + std::to_string(d.digitosMax);
      // A list of divisores replaces the range altogether. Without a list the divisor must be
      // whole and at least divisorMin, with no upper limit when divisorMax is 0.
      bool divisorOk =
          d.divisores.empty()
              ? b.inteiro() && b >= R(d.divisorMin) && (!d.divisorMax || b <= R(d.divisorMax))
              : std::find_if(d.divisores.begin(), d.divisores.end(),
                             [&](int x) { return R(x) == b; }) != d.divisores.end();
      if (!divisorOk) return conta + ": that divisor does not belong here";
      // Must stay before a / b. The default divisorMin of 1 already refuses 0, so this matters for
      // a list that holds 0 or a lower minimum.
      if (b == R(0)) return conta + " divides by 0";
      bool inteiro = (a / b).inteiro();
      if (d.quociente == Divisoes::Exato && !inteiro) return conta + " is not exact";
      if (d.quociente == Divisoes::NaoInteiro && inteiro) return conta + " has a whole quotient";
    }
    return std::nullopt;
  };
}

// Exactly one of the group's divisions has a quotient with one decimal.
RegraDoGrupo umQuocienteComUmaDecimal() {
  return [](const std::vector<const Pergunta*>& ps) -> std::optional<std::string> {
    int n = 0;
    // The quotient must end within one decimal without being whole: 25:10 = 2,5 counts, while
    // 20:10 = 2 and 25:20 = 1,25 do not.
    for (const auto* p : ps) n += p->valor().cabeEm(1) && !p->valor().inteiro();
    if (n != 1)
      return std::to_string(n) + " of these divisions have a quotient with one decimal; one must";
    return std::nullopt;
  };
}

// Exactly one right answer is an equation whose quotient has two decimals.
RegraDoGrupo umaEquacaoComDuasDecimais() {
  return [](const std::vector<const Pergunta*>& ps) -> std::optional<std::string> {
    int n = 0;
    // Goes by how the quotient is written, not by its exact value, so "7:? = 2,33" counts. Fits
    // only Divisor questions, whose answers all have a right side.
    for (const auto* p : ps) n += p->contas[0].direita->termos[0].numero->casas == 2;
    if (n != 1)
      return std::to_string(n) + " right equations have a quotient with two decimals; one must";
    return std::nullopt;
  };
}

// Pictures: answers 0 to 10, the right one 1 to 9; all four whole or all with one decimal.
Regra respostasDaFigura() {
  return [](const Pergunta& p) -> std::optional<std::string> {
    // The right answer sets the number of decimals that the other three must share. Two decimals
    // are refused even when all four agree.
    int casas = p.contas[0].esquerda.termos[0].numero->casas;
    for (std::size_t i = 0; i < p.contas.size(); ++i) {
      const Numero& n = *p.contas[i].esquerda.termos[0].numero;
      if (n.casas != casas || casas > 1)
        return std::string("the answers must all be whole or all have one decimal");
      if (n.valor < R(0) || n.valor > R(10))
        return "the answer " + p.respostas[i] + " is outside 0 to 10";
    }
    if (p.contas[0].esquerda.termos[0].numero->valor < R(1) ||
        p.contas[0].esquerda.termos[0].numero->valor > R(9))
      return "the right answer " + p.respostas[0] + " is outside 1 to 9";
    return std::nullopt;
  };
}
RegraDoGrupo umaFiguraComDecimais() {
  return [](const std::vector<const Pergunta*>& ps) -> std::optional<std::string> {
    int n = 0;
    // Looking at the right answer is enough, because respostasDaFigura asks the same number of
    // decimals of all four.
    for (const auto* p : ps) n += p->contas[0].esquerda.termos[0].numero->casas == 1;
    if (n != 1) return std::to_string(n) + " pictures have answers with one decimal; one must";
    return std::nullopt;
  };
}

// The 0 is the count, unused while places are given, and the last braces leave the group without a
// rule of its own as a whole.
Grupo alvo(std::vector<int> posicoes, std::vector<Regra> regras, int termos = 2) {
  return {{Tipo::Alvo, termos}, std::move(posicoes), 0, std::move(regras), {}};
}
// igual tells whether the panel writes " = ?" after the expression; combina refuses a question
// that differs in this.
Grupo expressao(std::vector<int> posicoes, bool igual, std::vector<Regra> regras, int termos = 2) {
  return {{Tipo::Expressao, termos, igual}, std::move(posicoes), 0, std::move(regras), {}};
}
// onde is the place of the "?" counted from 0: with two terms, 1 means "a + ? = c" and 0 means "?
// + b = c".
Grupo falta(std::vector<int> posicoes, int onde, std::vector<Regra> regras, int termos = 2) {
  return {{Tipo::Falta, termos, true, onde}, std::move(posicoes), 0, std::move(regras), {}};
}
// The same in a bank that mixes its kinds: a count instead of places.
Grupo quantos(Grupo g, int n) {
  g.quantos = n;
  return g;
}

// The defaults suit most phases, so a row names only what differs, but the arguments go by
// position: to give a later one, those before it must be written out.
Variantes variantes(int estrelas, bool abaixar = true, bool parabens = false, int figuras = 0,
                    double acerto = 30) {
  Variantes v;
  v.acertoAtalho = acerto;
  v.estrelasAtalho = estrelas;
  v.abaixarTrilha = abaixar;
  v.parabensNoFim = parabens;
  v.figurasDepoisDe = figuras;
  return v;
}

std::map<std::pair<int, int>, Linha> construir() {
  std::map<std::pair<int, int>, Linha> t;
  auto linha = [&](int n, int m, char op, std::vector<Grupo> g, std::map<Tipo, Repeticoes> rep,
                   Variantes v) {
    // Stores the row under its part and phase; a second call with the same pair would replace the
    // first.
    t[{n, m}] = Linha{n, m, op, std::move(g), std::move(rep), v, 0};
  };
  const int oitavas = 1, quartas = 2, semifinal = 3, final = 4;

  // Adição
  linha(1, oitavas, '+',
        {alvo(de(1, 12), {valor("the target number", 6, 69), termosDasRespostas(1, 50)}),
         expressao(de(13, 30), false, {termos(3, 89), valor("the sum", 21, 92)})},
        {{Tipo::Alvo, {{2, 2, 2}, false, true}}}, variantes(2));
  // The places with a plain sum. The missing terms take the rest through menos, so moving a
  // question between the two groups means changing only this list.
  std::vector<int> somas12 = {10, 16, 17, 19, 23, 24, 26, 27, 28};
  linha(1, quartas, '+',
        {falta(menos(somas12), 1, {falta(2, 140), valor("the right-hand side", 0, 223)}),
         expressao(somas12, true, {valor("the sum", 96, 317)})},
        {{Tipo::Expressao, {{2, 2}, false, true}}}, variantes(2));
  // The whole phase is one group of three-term sums, hence the 3 at the end.
  linha(1, semifinal, '+',
        {expressao(de(1, 30), true, {termos(1, 720), valor("the sum", 20, 732)}, 3)}, {},
        variantes(2));
  {
    // This phase mixes its kinds, so the groups have counts instead of places. The counts must add
    // up to the size of the bank: 5 + 5 + 6 + 4 + 3 + 1 + 5 + 1 = 30.
    std::vector<Regra> alvos = {valor("the target number", 8, 654)};
    std::vector<Regra> somas = {valor("the sum", 16, 721)};
    std::vector<Regra> faltas = {falta(2, 32), valor("the sum", 16, 721)};
    Grupo alvos3 = alvo({}, alvos, 3);
    // Accepts answers that all have three terms or that mix two and three. Answers that all have
    // two match only the group above, so no question fits both.
    alvos3.forma.misto = true;
    linha(1, final, '+',
          {quantos(alvo({}, alvos), 5), quantos(alvos3, 5), quantos(expressao({}, true, somas), 6),
           quantos(expressao({}, true, somas, 3), 4), quantos(falta({}, 1, faltas), 3),
           quantos(falta({}, 0, faltas), 1), quantos(falta({}, 1, faltas, 3), 5),
           quantos(falta({}, 2, faltas, 3), 1)},
          {}, variantes(2));
  }

  // Subtração
  linha(2, oitavas, '-',
        {alvo(de(1, 12), {valor("the target number", 2, 24), termosDasRespostas(1, 81)}),
         expressao(de(13, 30), false, {minuendoAte(94), valor("the difference", 17, 76)})},
        {{Tipo::Alvo, {{2, 2}}}}, variantes(2));
  std::vector<int> diferencas22 = {10, 16, 17};
  // Both groups share the limits on minuend and difference; only the missing-term group limits the
  // number to find.
  linha(2, quartas, '-',
        {falta(menos(diferencas22), 1,
               {minuendoAte(548), falta(5, 63), valor("the difference", 60, 78)}),
         expressao(diferencas22, true, {minuendoAte(548), valor("the difference", 60, 78)})},
        {}, variantes(2, false, true));
  std::vector<int> faltas23 = {1, 2, 3, 4, 16, 17, 18, 19, 24, 25};
  std::vector<int> alvos23 = {29, 30};
  // Joins the places of the other two groups, so that menos leaves exactly the remaining ones to
  // the plain differences. A place added to either list above drops out of that group by itself.
  std::vector<int> fora23 = faltas23;
  fora23.insert(fora23.end(), alvos23.begin(), alvos23.end());
  // The two target numbers deal in whole hundreds only, in the panel and in all the answers, as in
  // 300 with the answer "700 - 400".
  linha(2, semifinal, '-',
        {falta(faltas23, 1, {minuendoAte(720), falta(14, 234), valor("the difference", 15, 712)}),
         expressao(menos(fora23), true, {minuendoAte(720), valor("the difference", 15, 712)}),
         alvo(alvos23,
              {valor("the target number", 100, 900), multiplosDe100("the target number", doValor),
               multiplosDe100("the answers' term", dasRespostas), minuendosDasRespostasAte(720)})},
        {}, variantes(2, false));
  {
    // The same rules serve both places of the "?". When it comes first, the missing number is the
    // minuend itself, so it must meet both limits and stay within 3 to 438. The counts again make
    // 16 + 5 + 1 + 8 = 30.
    std::vector<Regra> faltas = {minuendoAte(868), falta(3, 438), valor("the difference", 5, 579)};
    linha(2, final, '-',
          {quantos(expressao({}, true, {minuendoAte(868), valor("the difference", 5, 579)}), 16),
           quantos(falta({}, 1, faltas), 5), quantos(falta({}, 0, faltas), 1),
           quantos(alvo({}, {valor("the target number", 2, 542), termosDasRespostas(1, 986)}), 8)},
          {{Tipo::Alvo, {{2}}}}, variantes(2));
  }

  // Multiplicação
  linha(3, oitavas, 'x',
        {alvo(de(1, 15), {valor("the target number", 6, 81), termosDasRespostas(1, 9)}),
         expressao(de(16, 30), false, {termos(1, 9), valor("the product", 6, 81)})},
        {{Tipo::Alvo, {{3}}}, {Tipo::Expressao, {{2}}}}, variantes(3));
  // Builds the same row for both phases. The factor rule looks at the answers for the target
  // numbers and at the panel for the products, since that is where each kind writes its factors.
  for (int m : {quartas, semifinal})
    linha(3, m, 'x',
          {alvo(de(1, 6), {valor("the target number", 36, 124), fatoresDoisPorUm(true)}),
           expressao(de(7, 30), true, {fatoresDoisPorUm(false), valor("the product", 42, 312)})},
          {{Tipo::Expressao, {{2}}}}, variantes(3));
  // Set after the loop because it applies to the later phase only; it points back at the phase
  // whose questions this one repeats.
  t[{3, semifinal}].mesmasPerguntasDaFase = quartas;
  {
    // The three-factor products copy these rules and then add the limit on the last factor, so the
    // two-factor ones stay free of it. The upper limits agree: 704 x 100 = 70400.
    std::vector<Regra> produtos = {termos(1, 704), valor("the product", 24, 70400)};
    std::vector<Regra> produtos3 = produtos;
    produtos3.push_back(ultimoFator10ou100());
    // The "?" is the middle factor, as in "12 x ? x 10 = 600", where the missing number is 5.
    std::vector<Regra> faltas = {termos(1, 704), ultimoFator10ou100(), falta(4, 7),
                                 valor("the product", 24, 70400)};
    linha(
        3, final, 'x',
        {quantos(expressao({}, true, produtos), 19), quantos(expressao({}, true, produtos3, 3), 3),
         quantos(alvo({}, {valor("the target number", 184, 16000), termosDasRespostas(1, 704)}), 4),
         quantos(falta({}, 1, faltas, 3), 4)},
        {{Tipo::Expressao, {{2}}}}, variantes(3));
  }

  // Divisão
  Divisoes oitavas41{.dividendoMax = 84, .divisorMax = 9, .quociente = Divisoes::Exato};
  // The same limits apply to the panel's division in one group and to the four answers in the
  // other. 84:4 = 21 meets each limit at its top: dividend 84, quotient 21.
  linha(4, oitavas, ':',
        {expressao(de(1, 17, {26}), false,
                   {divisoes(oitavas41, false), valor("the quotient", 2, 21)}),
         alvo(de(18, 25, {27, 28, 29, 30}),
              {valor("the target number", 4, 28), divisoes(oitavas41, true)})},
        {{Tipo::Expressao, {{2}}}, {Tipo::Alvo, {{2, 2}}}}, variantes(3));
  {
    std::vector<int> grandes = de(14, 22, {25, 26, 28, 29, 30});
    Grupo porDezenas = expressao(
        grandes, false,
        {divisoes({.digitosMin = 1, .digitosMax = 9, .divisores = {10, 20, 100, 200, 1000}},
                  false)});
    // A rule on the group as a whole, since no single question can show whether exactly one of
    // them has such a quotient.
    porDezenas.doGrupo = umQuocienteComUmaDecimal();
    // Each group has its own sort of division: small dividends that do not divide evenly,
    // three-digit ones that do, one by 40, and those by round divisors. Place 27 is a target
    // number, so its limits are tested on the answers.
    linha(
        4, quartas, ':',
        {expressao(
             de(1, 7), false,
             {divisoes({.dividendoMax = 64, .divisorMax = 9, .quociente = Divisoes::NaoInteiro},
                       false)}),
         expressao(
             {8, 9, 10, 11, 12, 23, 24}, false,
             {divisoes(
                 {.digitosMin = 3, .digitosMax = 3, .divisorMax = 9, .quociente = Divisoes::Exato},
                 false)}),
         expressao({13}, false, {divisoes({.divisores = {40}}, false)}), porDezenas,
         alvo({27}, {divisoes({.digitosMin = 4, .digitosMax = 9, .divisores = {10, 20, 100, 200}},
                              true)})},
        {}, variantes(3));
  }
  // A model with no places yet; the two phases with pictures each copy it and fill in their own.
  Grupo figuras{{Tipo::Figura}, {}, 0, {respostasDaFigura()}, umaFiguraComDecimais()};
  {
    Grupo divisores{{Tipo::Divisor}, de(1, 10), 0, {valor("the panel number", 3, 9)}, {}};
    divisores.doGrupo = umaEquacaoComDuasDecimais();
    Grupo f = figuras;
    f.posicoes = de(11, 30);
    // The 10 is the last place before the pictures, which start at 11. It must change together
    // with the places of the two groups.
    linha(4, semifinal, ':', {divisores, f}, {{Tipo::Divisor, {{}, true, true}}},
          variantes(3, true, false, 10));
  }
  {
    Grupo f = figuras;
    f.posicoes = de(26, 30);
    // Place 18 has no rules, so only its form is checked. The 25 at the end again matches the
    // pictures' places, 26 to 30.
    linha(4, final, ':',
          {expressao(de(1, 10), false,
                     {divisoes({.divisorMax = 9, .quociente = Divisoes::Exato}, false)}),
           expressao(de(11, 13), false, {divisoes({.quociente = Divisoes::NaoInteiro}, false)}),
           expressao(
               {14, 15, 16, 17, 19, 20}, false,
               {divisoes({.digitosMin = 3, .digitosMax = 9, .divisores = {5, 6, 20, 40, 100, 1000}},
                         false)}),
           alvo({18}, {}),
           Grupo{{Tipo::Divisor}, de(21, 25), 0, {valor("the panel number", 2, 9)}, {}}, f},
          {{Tipo::Divisor, {{2}}}}, variantes(3, true, false, 25, 303));
  }
  return t;
}

const char* nomeDoTipo(Tipo t) {
  switch (t) {
    case Tipo::Alvo:
      return "a target number";
    case Tipo::Expressao:
      return "an expression";
    case Tipo::Falta:
      return "a missing term";
    case Tipo::Divisor:
      return "a missing divisor, with equations a:? = b as answers";
    case Tipo::Figura:
      break;
  }
  return "a picture";
}
}  // namespace

// The table is built on the first call and never changed afterwards, so the returned reference
// stays valid while the program runs. An unknown pair throws instead of adding an empty row.
const Linha& linhaDaTabela(int parte, int fase) {
  static const auto tabela = construir();
  auto it = tabela.find({parte, fase});
  if (it == tabela.end()) throw std::out_of_range("no such phase");
  return it->second;
}

// Writes a form as a pattern with letters for the numbers. A missing term with two terms, '+' and
// the "?" at 1 gives "a missing term a + ? = c": each place keeps its own letter, and the result
// takes the one after the last term. Divisor and picture forms return early with the name alone.
std::string descrever(const Forma& f, char op) {
  std::string s = nomeDoTipo(f.tipo);
  if (f.tipo != Tipo::Alvo && f.tipo != Tipo::Expressao && f.tipo != Tipo::Falta) return s;
  std::string conta;
  for (int i = 0; i < f.termos; ++i) {
    if (i) conta += op == ':' ? std::string(":") : std::string(" ") + op + " ";
    conta += i == f.falta ? '?' : static_cast<char>('a' + i);
  }
  if (f.tipo == Tipo::Alvo)
    return s + " with answers " + conta + (f.misto ? " (or mixed with two terms)" : "");
  if (f.tipo == Tipo::Falta) return s + " " + conta + " = " + static_cast<char>('a' + f.termos);
  return s + " " + conta + (f.igual ? " = ?" : "");
}

// Tells whether a question has the form a group asks for, looking at its shape and not at its
// numbers.
bool combina(const Forma& f, const Pergunta& p) {
  if (f.tipo != p.tipo) return false;
  const Lado& e = p.painel.esquerda;
  switch (f.tipo) {
    case Tipo::Alvo: {
      int n = p.termosDasRespostas();
      // termosDasRespostas gives 0 for a mixture of two and three terms, so a mixed form takes 3
      // or 0 and any other form needs its exact count.
      return f.misto ? n == 3 || n == 0 : n == f.termos;
    }
    case Tipo::Expressao:
      return int(e.termos.size()) == f.termos && f.igual == p.painel.direita.has_value();
    // Asking for the "?" at a place on the left also keeps the right side a plain number, which
    // the rules that call valor depend on.
    case Tipo::Falta:
      return int(e.termos.size()) == f.termos && e.interrogacao() == f.falta &&
             p.painel.direita->termos.size() == 1;
    // The kind alone decides here, because analisar has already checked the form of these answers.
    default:
      return true;
  }
}

}  // namespace golvix::bancos

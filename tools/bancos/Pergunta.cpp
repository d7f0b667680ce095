/*
 * Turns a question's texts into a typed question and judges its answers with exact fractions.
 * analisar parses the answers, settles the kind from the picture, the panel and the answers, and
 * then checks that each answer has the form this kind needs. The other methods read terms and
 * optionals without testing them, so they may be called only after analisar has returned no
 * reason. certa and podiaSerCerta take the same path through julgar and differ only in the
 * criterion they pass.
 */
#include "tools/bancos/Pergunta.h"

namespace golvix::bancos {

namespace {
bool numeroSozinho(const Lado& l) {
  return l.termos.size() == 1 && !l.termos[0].interrogacao();
}

// "a:? = b" with numbers a and b.
bool equacaoDoDivisor(const Conta& c) {
  const Lado& e = c.esquerda;
  return e.op == ':' && e.termos.size() == 2 && !e.termos[0].interrogacao() &&
         e.termos[1].interrogacao() && c.direita && numeroSozinho(*c.direita);
}

// Whether an equation holds, reading a lone number on the right as the
// notation writes a quotient.
bool vale(const Conta& c, Criterio escrito) {
  // A quotient may be written cut, so "7:3 = 2,33" can hold although 7/3 is not 2,33. When the
  // right side is itself an operation, both sides must be exactly equal. The equation must have a
  // right side.
  if (numeroSozinho(*c.direita)) return escrito(*c.direita->termos[0].numero, c.esquerda.valor());
  return c.esquerda.valor() == c.direita->valor();
}
}  // namespace

// 17:4 ends within two decimals, so only 4,25 is right. 7:3 does not, so "2,3" and "2,33" are
// right, but "2" is not, as it shows no decimal.
bool certoNaNotacao(const Numero& texto, const Racional& v) {
  if (v.cabeEm(2)) return texto.valor == v;
  return texto.casas >= 1 && texto.valor == v.truncado(texto.casas);
}

bool podiaSerCerto(const Numero& texto, const Racional& v) {
  if (texto.valor == v) return true;
  // When v fits the decimals shown, cutting or rounding would give v itself, which the line above
  // has already ruled out. For 8:3 the texts "2,6" (cut) and "2,7" (rounded) both pass.
  if (v.cabeEm(texto.casas)) return false;
  return texto.valor == v.truncado(texto.casas) || texto.valor == v.arredondado(texto.casas);
}

// Empty for a picture, whose panel analisar leaves unread.
std::vector<Racional> Pergunta::termos() const {
  std::vector<Racional> out;
  for (const auto& t : painel.esquerda.termos)
    if (t.numero) out.push_back(t.numero->valor);
  return out;
}

// For a missing term the "?" must stand on the left side: on the right, Lado::valor would throw
// std::domain_error. A picture has no value of its own and gives a default Racional.
Racional Pergunta::valor() const {
  switch (tipo) {
    case Tipo::Expressao:
      return painel.esquerda.valor();
    case Tipo::Falta:
      return painel.direita->valor();
    case Tipo::Figura:
      return Racional();
    default:
      return painel.esquerda.termos[0].numero->valor;
  }
}

// Empty for the other kinds, so a caller that dereferences the result must know the kind first.
std::optional<Racional> Pergunta::numeroCerto() const {
  if (tipo != Tipo::Falta && tipo != Tipo::Figura) return std::nullopt;
  return contas[0].esquerda.termos[0].numero->valor;
}

// Answers of 2, 2, 3 and 2 terms give 0. Any other mixture gives -1, and so does a question with
// no answers, where the starting values 99 and 0 remain.
int Pergunta::termosDasRespostas() const {
  std::size_t menor = 99, maior = 0;
  for (const auto& c : contas) {
    menor = std::min(menor, c.esquerda.termos.size());
    maior = std::max(maior, c.esquerda.termos.size());
  }
  if (menor == maior) return static_cast<int>(menor);
  return menor == 2 && maior == 3 ? 0 : -1;
}

// The kind decides which side is the written number and which the exact value. For a target number
// the panel is the written text and the answer's expression the value, the reverse of an
// expression question. For a missing term the answer goes into the panel's equation; for a missing
// divisor the panel's number goes into the answer's equation. A picture ignores the criterion.
bool Pergunta::julgar(std::size_t i, Criterio escrito) const {
  const Conta& r = contas[i];
  switch (tipo) {
    case Tipo::Expressao:
      return escrito(*r.esquerda.termos[0].numero, valor());
    case Tipo::Alvo:
      return escrito(*painel.esquerda.termos[0].numero, r.esquerda.valor());
    case Tipo::Falta:
      return vale(painel.com(*r.esquerda.termos[0].numero), escrito);
    case Tipo::Divisor:
      return vale(r.com(*painel.esquerda.termos[0].numero), escrito);
    case Tipo::Figura:
      break;
  }
  // The number in the box completes the division.
  return !defeitoDaDivisao(figura->com(respostas[i]));
}

bool Pergunta::certa(std::size_t i) const {
  return julgar(i, certoNaNotacao);
}

bool Pergunta::podiaSerCerta(std::size_t i) const {
  return julgar(i, podiaSerCerto);
}

// Clears p first, so the same object can be reused for the next question. On failure p is left
// partly filled. p keeps the figura pointer without owning it, so the picture must outlive the
// question.
std::optional<std::string> analisar(int q, const std::string& painel,
                                    const std::vector<std::string>& respostas, const Figura* figura,
                                    Pergunta& p) {
  p = Pergunta{};
  p.numero = q;
  p.textoPainel = painel;
  p.respostas = respostas;
  p.figura = figura;
  // The answers are read before the panel because a lone panel number can only be told as Alvo or
  // Divisor by looking at them.
  for (const auto& r : respostas) {
    auto c = lerConta(r);
    if (auto* e = std::get_if<std::string>(&c)) return "the answer \"" + r + "\" " + *e;
    p.contas.push_back(std::get<Conta>(c));
  }
  auto respostasSao = [&](auto forma, const char* oQue) -> std::optional<std::string> {
    for (std::size_t i = 0; i < p.contas.size(); ++i)
      if (!forma(p.contas[i])) return "the answer \"" + respostas[i] + "\" must be " + oQue;
    return std::nullopt;
  };
  auto numero = [](const Conta& c) { return c.numeroSozinho(); };
  // A picture decides the kind by itself; the panel text is kept but not parsed.
  if (figura) {
    p.tipo = Tipo::Figura;
    return respostasSao(numero, "a number, the one missing in the picture");
  }
  auto c = lerConta(painel);
  if (auto* e = std::get_if<std::string>(&c)) return "the panel text \"" + painel + "\" " + *e;
  p.painel = std::get<Conta>(c);
  const Conta& pc = p.painel;
  if (pc.numeroSozinho()) {
    bool divisor = false;
    // One answer with a "?" is enough to make this a Divisor question. All the answers must then
    // be equations a:? = b, so a set mixed with plain expressions is refused.
    for (const auto& r : p.contas) divisor |= r.esquerda.interrogacao() >= 0;
    p.tipo = divisor ? Tipo::Divisor : Tipo::Alvo;
    if (divisor) return respostasSao(equacaoDoDivisor, "a division a:? = b");
    return respostasSao(
        [](const Conta& r) {
          return !r.direita && r.esquerda.termos.size() >= 2 && r.esquerda.interrogacao() < 0;
        },
        "an expression whose value is the panel's number");
  }
  if (pc.direita) {
    const Lado& d = *pc.direita;
    // Must come before the test for a missing term, which would also accept the "?" of "12 + 9 =
    // ?".
    if (d.termos.size() == 1 && d.termos[0].interrogacao()) {
      p.tipo = Tipo::Expressao;
      if (pc.esquerda.termos.size() < 2) return "the panel asks \" = ?\" of a lone number";
    } else if (pc.esquerda.interrogacao() >= 0 || d.interrogacao() >= 0) {
      p.tipo = Tipo::Falta;
    } else {
      return "the panel's equation has no '?' to find";
    }
  } else {
    if (pc.esquerda.interrogacao() >= 0) return "the panel has a '?' but no ' = '";
    p.tipo = Tipo::Expressao;
  }
  return respostasSao(numero, "a number");
}

}  // namespace golvix::bancos

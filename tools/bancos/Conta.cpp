/*
 * Parses a sum's text into one or two sides of terms and works out a side's value with exact
 * fractions. lerConta checks characters and spacing over the whole text, splits it at " = " and
 * gives each side to lerLado, which gives each term to lerTermo. The first failure at any level
 * comes back as a text that the caller can put after the quoted sum. The order matters: the
 * splitting in lerLado counts on the spacing checks made before it.
 */
#include "tools/bancos/Conta.h"

#include <stdexcept>

namespace golvix::bancos {

namespace {
using Erro = std::string;

// Appended piece by piece: gcc 12 warns wrongly on "..." + std::string(...) + "...".
Erro sobre(std::string_view texto, std::string_view motivo) {
  Erro e = "\"";
  e.append(texto).append("\" ").append(motivo);
  return e;
}

std::variant<Termo, Erro> lerTermo(std::string_view t) {
  if (t == "?") return Termo{};
  // A sign inside a piece means that a space was left out: "3+4" arrives here whole, because
  // lerLado splits at spaces.
  if (t.find_first_of("+-x") != std::string_view::npos)
    return Erro("write '+', '-' and 'x' with one space on each side");
  if (auto n = lerNumero(t)) {
    // Gives each value one spelling: "3,50" is refused in favour of "3,5", while "10" passes
    // because it has no decimals.
    if (n->casas > 0 && t.back() == '0') return sobre(t, "ends its decimals in 0");
    return Termo{n};
  }
  // The text is already refused at this point; the tests below only choose the reason. "3,125" has
  // 5 - 1 - 1 = 3 characters after the comma, so it gets the message about decimals.
  auto virgula = t.find(',');
  if (virgula != std::string_view::npos && t.size() - virgula - 1 > 2)
    return sobre(t, "has more than two decimals");
  if (t.size() > 1 && t[0] == '0' && t[1] != ',') return sobre(t, "starts with a 0");
  return sobre(t, "is not a number");
}

// A ':' anywhere makes the side a division, which is written without spaces and has exactly two
// terms. The other operations are split at spaces and may chain more terms.
std::variant<Lado, Erro> lerLado(std::string_view s) {
  Lado lado;
  if (s.find(':') != std::string_view::npos) {
    if (s.find(' ') != std::string_view::npos)
      return Erro("write a division as a:b, with no spaces around ':'");
    auto p = s.find(':');
    if (s.find(':', p + 1) != std::string_view::npos) return Erro("divides twice");
    lado.op = ':';
    for (auto parte : {s.substr(0, p), s.substr(p + 1)}) {
      auto t = lerTermo(parte);
      if (auto* e = std::get_if<Erro>(&t)) return *e;
      lado.termos.push_back(std::get<Termo>(t));
    }
    return lado;
  }
  std::vector<std::string_view> partes;
  std::size_t inicio = 0;
  // Runs one step past the end so that the last piece is pushed as well: "12 + 9" gives "12", "+"
  // and "9".
  for (std::size_t i = 0; i <= s.size(); ++i)
    if (i == s.size() || s[i] == ' ') {
      partes.push_back(s.substr(inicio, i - inicio));
      inicio = i + 1;
    }
  // Terms and signs alternate, starting and ending with a term, so a sound side has an odd number
  // of pieces. "12 +" gives two and is refused.
  if (partes.size() % 2 == 0) return Erro("an operation lacks a term");
  for (std::size_t i = 0; i < partes.size(); ++i) {
    if (i % 2 == 1) {
      const auto& op = partes[i];
      if (op != "+" && op != "-" && op != "x")
        return sobre(op, "is not an operation: the game writes + - x and :");
      // op is still 0 at the first sign; each later sign must repeat it, so "2 + 3 + 4" passes and
      // "2 + 3 - 4" does not.
      if (lado.op && lado.op != op[0]) return Erro("mixes two operations");
      lado.op = op[0];
      continue;
    }
    auto t = lerTermo(partes[i]);
    if (auto* e = std::get_if<Erro>(&t)) return *e;
    lado.termos.push_back(std::get<Termo>(t));
  }
  return lado;
}
}  // namespace

// The first term starts the total and the others are applied in order, so 10 - 3 - 2 is 7 - 2 = 5.
// A single term never reaches the switch, which is why op 0 needs no case and the default can
// stand for ':'.
Racional Lado::valor() const {
  Racional v;
  for (std::size_t i = 0; i < termos.size(); ++i) {
    if (!termos[i].numero) throw std::domain_error("the value of a '?'");
    const Racional& t = termos[i].numero->valor;
    if (i == 0) {
      v = t;
      continue;
    }
    switch (op) {
      case '+':
        v = v + t;
        break;
      case '-':
        v = v - t;
        break;
      case 'x':
        v = v * t;
        break;
      default:
        v = v / t;
    }
  }
  return v;
}

int Lado::interrogacao() const {
  for (std::size_t i = 0; i < termos.size(); ++i)
    if (termos[i].interrogacao()) return static_cast<int>(i);
  return -1;
}

bool Conta::numeroSozinho() const {
  return !direita && esquerda.termos.size() == 1 && !esquerda.termos[0].interrogacao();
}

// Works on a copy, so the panel or answer it is called on keeps its "?". The null pointer stands
// for an absent right side.
Conta Conta::com(const Numero& x) const {
  Conta c = *this;
  for (Lado* lado : {&c.esquerda, c.direita ? &*c.direita : nullptr})
    if (lado)
      for (auto& t : lado->termos)
        if (t.interrogacao()) t.numero = x;
  return c;
}

std::variant<Conta, std::string> lerConta(std::string_view texto) {
  if (texto.empty()) return Erro("is empty");
  // The loop variable is unsigned so that the bytes of a UTF-8 sign such as "×" compare as 0x80 or
  // more; as a signed char they would be negative and miss that test.
  for (unsigned char c : texto) {
    if (c == '.')
      return Erro("uses a decimal point: the game writes decimals with a comma, as 3,5");
    if (c == '*' || c == 'X' || c >= 0x80)
      return Erro("uses a sign the game does not write: + - x : ? = and the comma");
    if (!(c >= '0' && c <= '9') &&
        std::string_view(" ,+-x:?=").find(static_cast<char>(c)) == std::string_view::npos)
      return sobre(std::string(1, static_cast<char>(c)), "is not a character the game writes");
  }
  if (texto.front() == ' ' || texto.back() == ' ') return Erro("starts or ends with a space");
  if (texto.find("  ") != std::string_view::npos) return Erro("has two spaces in a row");
  Conta conta;
  std::string_view esquerda = texto;
  auto igual = texto.find('=');
  if (igual != std::string_view::npos) {
    if (texto.find('=', igual + 1) != std::string_view::npos) return Erro("has two equals signs");
    // The test for less than 2 comes first because it keeps igual - 1 from wrapping below zero and
    // makes sure something stands before the space. In "12 + 9 = ?" the sign is at 7, so the left
    // side is the first 6 characters and the right side starts at 9.
    if (igual < 2 || texto.substr(igual - 1, 3) != " = ")
      return Erro("write ' = ' with one space on each side");
    esquerda = texto.substr(0, igual - 1);
    auto d = lerLado(texto.substr(igual + 2));
    if (auto* e = std::get_if<Erro>(&d)) return *e;
    conta.direita = std::get<Lado>(d);
  }
  auto e = lerLado(esquerda);
  if (auto* erro = std::get_if<Erro>(&e)) return *erro;
  conta.esquerda = std::get<Lado>(e);
  // Counts one for each side that has a "?", and the loop adds one more for a side with several.
  // "? + ? = 4" makes 1 + 1 = 2 and is refused, as is "? = ?".
  int interrogacoes =
      (conta.esquerda.interrogacao() >= 0) + (conta.direita && conta.direita->interrogacao() >= 0);
  for (const Lado* lado : {&conta.esquerda, conta.direita ? &*conta.direita : nullptr}) {
    if (!lado) continue;
    int n = 0;
    for (const auto& t : lado->termos) n += t.interrogacao();
    interrogacoes += n > 1;
  }
  if (interrogacoes > 1) return Erro("has more than one '?'");
  return conta;
}

}  // namespace golvix::bancos

/*
 * Exact fractions, and the reading and writing of numbers with a decimal comma. Each arithmetic
 * result is worked out in 128 bits, reduced, and then checked to fit 64 bits. Fractions are kept
 * in lowest terms with a positive denominator, which the comparison and cabeEm() rely on.
 */
#include "match/Racional.h"

#include <limits>
#include <numeric>
#include <stdexcept>

namespace golvix {

namespace {
using Largo = __int128;

// The lowest 64-bit value is refused too, so a result can always be negated.
std::int64_t caber(Largo v) {
  if (v > std::numeric_limits<std::int64_t>::max() || v < -std::numeric_limits<std::int64_t>::max())
    throw std::overflow_error("number too large");
  return static_cast<std::int64_t>(v);
}

Largo mdc(Largo a, Largo b) {
  if (a < 0) a = -a;
  if (b < 0) b = -b;
  while (b != 0) {
    Largo t = a % b;
    a = b;
    b = t;
  }
  return a;
}

// The sign moves to the numerator before reducing: 6/-4 becomes -3/2. Zero becomes 0/1, since
// mdc(0, d) is d.
Racional reduzir(Largo n, Largo d) {
  if (d == 0) throw std::domain_error("division by zero");
  if (d < 0) n = -n, d = -d;
  Largo g = mdc(n, d);
  if (g > 1) n /= g, d /= g;
  return Racional(caber(n), caber(d));
}

std::int64_t potencia10(int casas) {
  std::int64_t p = 1;
  for (int i = 0; i < casas; ++i) p *= 10;
  return p;
}
}  // namespace

Racional::Racional(std::int64_t n, std::int64_t d) : n_(n), d_(d) {
  if (d_ == 0) throw std::domain_error("division by zero");
  if (d_ < 0) n_ = -n_, d_ = -d_;
  std::int64_t g = std::gcd(n_, d_);
  if (g > 1) n_ /= g, d_ /= g;
}

Racional operator+(const Racional& a, const Racional& b) {
  return reduzir(Largo(a.n_) * b.d_ + Largo(b.n_) * a.d_, Largo(a.d_) * b.d_);
}
Racional operator-(const Racional& a, const Racional& b) {
  return reduzir(Largo(a.n_) * b.d_ - Largo(b.n_) * a.d_, Largo(a.d_) * b.d_);
}
Racional operator*(const Racional& a, const Racional& b) {
  return reduzir(Largo(a.n_) * b.n_, Largo(a.d_) * b.d_);
}
// Dividing by a zero fraction gives a zero denominator here, and reduzir() throws.
Racional operator/(const Racional& a, const Racional& b) {
  return reduzir(Largo(a.n_) * b.d_, Largo(a.d_) * b.n_);
}
// Cross-multiplying keeps the order only because both denominators are positive.
std::strong_ordering operator<=>(const Racional& a, const Racional& b) {
  return Largo(a.n_) * b.d_ <=> Largo(b.n_) * a.d_;
}

// Works only on a reduced fraction: 3/8 does not fit 2 places, as 100 % 8 is 4, but fits 3.
bool Racional::cabeEm(int casas) const {
  return potencia10(casas) % d_ == 0;
}

// Integer division cuts toward zero, so -7/3 to one place is -23/10.
Racional Racional::truncado(int casas) const {
  std::int64_t p = potencia10(casas);
  return reduzir(Largo(n_) * p / d_, p);
}

Racional Racional::arredondado(int casas) const {
  std::int64_t p = potencia10(casas);
  Largo escalado = Largo(n_) * p * 2;
  // Adds half a unit away from zero before the cut: 1/8 to two places is (200 + 8) / 16 = 13, so
  // 13/100, and -1/8 gives -13/100.
  Largo q = (escalado + (n_ < 0 ? -d_ : d_)) / (Largo(d_) * 2);
  return reduzir(q, p);
}

std::optional<Numero> lerNumero(std::string_view texto) {
  auto digito = [](char c) { return c >= '0' && c <= '9'; };
  std::size_t i = 0;
  while (i < texto.size() && digito(texto[i])) ++i;
  // Twelve digits are far beyond any question and keep every product in range.
  if (i == 0 || i > 12 || (i > 1 && texto[0] == '0')) return std::nullopt;
  std::int64_t inteiro = 0;
  for (std::size_t k = 0; k < i; ++k) inteiro = inteiro * 10 + (texto[k] - '0');
  if (i == texto.size()) return Numero{Racional(inteiro), 0};
  if (texto[i] != ',') return std::nullopt;
  std::string_view decimais = texto.substr(i + 1);
  if (decimais.empty() || decimais.size() > 2) return std::nullopt;
  std::int64_t fracao = 0;
  for (char c : decimais) {
    if (!digito(c)) return std::nullopt;
    fracao = fracao * 10 + (c - '0');
  }
  // The places are counted as written: "12,50" has the value 25/2 but keeps casas = 2.
  int casas = static_cast<int>(decimais.size());
  std::int64_t p = potencia10(casas);
  return Numero{Racional(inteiro * p + fracao, p), casas};
}

std::string escrever(const Racional& r, int casas) {
  Racional t = r.truncado(casas);
  std::int64_t p = potencia10(casas);
  Largo escalado = Largo(t.numerador()) * p / t.denominador();
  bool negativo = escalado < 0;
  if (negativo) escalado = -escalado;
  std::string inteiro = std::to_string(static_cast<std::int64_t>(escalado / p));
  // Adding p keeps leading zeros: for 1/20 in two places, 5 + 100 gives "105", then "05", written
  // as "0,05".
  std::string fracao = std::to_string(static_cast<std::int64_t>(escalado % p + p)).substr(1);
  while (!fracao.empty() && fracao.back() == '0') fracao.pop_back();
  return (negativo ? "-" : "") + inteiro + (fracao.empty() ? "" : "," + fracao);
}

}  // namespace golvix

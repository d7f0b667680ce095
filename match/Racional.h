#pragma once
// Exact fractions, for checking the arithmetic of the question banks without
// the doubts of floating point, and the game's way of writing a number: digits
// with a decimal comma and at most two decimals ("12", "3,5", "2,34").

#include <compare>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace golvix {

class Racional {
 public:
  /// n/d in lowest terms; throws std::domain_error when d is 0.
  Racional(std::int64_t n = 0, std::int64_t d = 1);

  std::int64_t numerador() const { return n_; }
  std::int64_t denominador() const { return d_; }
  bool inteiro() const { return d_ == 1; }

  /// Throw std::overflow_error past 64 bits and std::domain_error on a division by 0.
  friend Racional operator+(const Racional& a, const Racional& b);
  friend Racional operator-(const Racional& a, const Racional& b);
  friend Racional operator*(const Racional& a, const Racional& b);
  friend Racional operator/(const Racional& a, const Racional& b);
  friend bool operator==(const Racional& a, const Racional& b) = default;
  friend std::strong_ordering operator<=>(const Racional& a, const Racional& b);

  /// Written with at most `casas` decimals without losing anything.
  bool cabeEm(int casas) const;
  /// Cut (towards zero) after `casas` decimals: 7/3 cut after 2 is 2,33.
  Racional truncado(int casas) const;
  /// Rounded half away from zero to `casas` decimals: 7/3 to 1 is 2,3, 5/8 to 2 is 0,63.
  Racional arredondado(int casas) const;

 private:
  std::int64_t n_, d_;
};

/// A number as the game writes it, and how many decimals it was written with.
struct Numero {
  Racional valor;
  int casas = 0;
};

/// Reads digits without leading zeros, then optionally a comma and one or two
/// digits; nothing for any other text ("3.5", "07", "1,234", " 4", "-2").
std::optional<Numero> lerNumero(std::string_view texto);

/// The game's writing of a value that fits in `casas` decimals, without
/// trailing zeros after the comma (7/2 is "3,5").
std::string escrever(const Racional& r, int casas = 2);

}  // namespace golvix

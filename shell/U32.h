#pragma once
// The shell's unsigned 32-bit fields: every store drops the fraction and wraps
// modulo 2^32, as the screens that share them expect (1 - 2 is 4294967295).

#include <cmath>
#include <cstdint>

namespace golvix {

class U32 {
 public:
  constexpr U32() = default;
  U32(double v) : v_(wrap(v)) {}  // NOLINT: numbers convert, as in the screens' code
  U32& operator=(double v) {
    v_ = wrap(v);
    return *this;
  }
  U32& operator+=(double d) { return *this = static_cast<double>(v_) + d; }
  U32& operator-=(double d) { return *this = static_cast<double>(v_) - d; }
  operator std::uint32_t() const { return v_; }  // NOLINT
  std::uint32_t value() const { return v_; }

  /// Truncates towards zero, then wraps modulo 2^32; NaN and infinities give 0.
  static std::uint32_t wrap(double v) {
    if (!std::isfinite(v)) return 0;
    double t = std::trunc(v);
    double m = std::fmod(t, 4294967296.0);
    if (m < 0) m += 4294967296.0;
    return static_cast<std::uint32_t>(m);
  }

 private:
  std::uint32_t v_ = 0;
};

}  // namespace golvix

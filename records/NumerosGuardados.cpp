#include "records/NumerosGuardados.h"

#include <cmath>
#include <limits>

#include "records/RegistroAluno.h"

namespace golvix {

std::optional<std::uint32_t> numeroInteiro(const platform::Value& v, std::uint32_t menor,
                                           std::uint32_t maior) {
  if (!v.isNumber()) return std::nullopt;
  // Compared as doubles first: every u32 is exact there, and no cast of an
  // out-of-range value ever happens.
  double d = v.asNumber();
  if (!(d >= menor && d <= maior) || d != std::trunc(d)) return std::nullopt;
  return static_cast<std::uint32_t>(d);
}

std::optional<std::uint32_t> faseGuardada(const platform::Record& r, int parte) {
  return numeroInteiro(r.get(chave("fase", parte)), 1, 5);
}

std::optional<std::uint32_t> pontosGuardados(const platform::Record& r, int parte) {
  return numeroInteiro(r.get(chave("pontosGanho", parte)), 0,
                       std::numeric_limits<std::uint32_t>::max());
}

std::optional<std::uint32_t> estrelasGuardadas(const platform::Record& r, int parte) {
  return numeroInteiro(r.get(chave("estrela", parte)), 0, 3);
}

}  // namespace golvix

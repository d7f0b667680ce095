#pragma once
// The stored numbers of a player record as the screens read them. The store
// gives back whatever was on disk; a value the game never writes (a fraction,
// a negative count, -1.7e308, a text) reads as no value, so that a damaged
// record shows dashes and never steers the game.

#include <cstdint>
#include <optional>

#include "platform/core/Value.h"

namespace golvix {

/// "fase" N: 1 to 4, or 5 between a part's last phase end and its end-of-part message.
std::optional<std::uint32_t> faseGuardada(const platform::Record& r, int parte);
/// "pontosGanho" N: any whole number the shell's unsigned points can hold.
std::optional<std::uint32_t> pontosGuardados(const platform::Record& r, int parte);
/// "estrela" N: the stars of one phase, 0 to 3.
std::optional<std::uint32_t> estrelasGuardadas(const platform::Record& r, int parte);

/// `v` when it is a whole number from `menor` to `maior`.
std::optional<std::uint32_t> numeroInteiro(const platform::Value& v, std::uint32_t menor,
                                           std::uint32_t maior);

}  // namespace golvix

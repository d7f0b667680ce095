#pragma once
// What a recording must hold to be kept: the same rules the game's registration
// form applies, and a total a child can really earn.

#include <optional>
#include <string>
#include <string_view>

#include "server/Query.h"

namespace rank {

/// A recording as the board sends it, checked.
struct Recording {
  std::string nome;
  int pontos = 0;
  std::string email;
  std::string numero;
};

/// The longest name the game accepts, in user-perceived characters (grapheme clusters).
inline constexpr int kMaxNomeClusters = 30;
/// The longest e-mail address the standards allow, in characters.
inline constexpr int kMaxEmailChars = 254;

/// Why a name cannot be recorded, or nothing when it can: it must be 1 to 30
/// grapheme clusters of printable characters and must not start with a blank,
/// "_", "@" or ".", as in the game's form.
std::optional<std::string> nomeFault(std::string_view nome);

/// Why an e-mail address cannot be recorded, or nothing when it can.
std::optional<std::string> emailFault(std::string_view email);

/// Reads the recording that a grav_golvix query asks for. On a fault returns
/// nothing and says which parameter is wrong, never repeating its value.
std::optional<Recording> readRecording(const Query& query, std::string& error);

}  // namespace rank

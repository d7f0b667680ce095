#pragma once
// Strict UTF-8: what arrives from the network is checked before anything reads it as text.

#include <string_view>

namespace rank {

/// Whether the bytes are well-formed UTF-8 (no overlong forms, surrogates or
/// code points past U+10FFFF).
bool isValidUtf8(std::string_view bytes);

/// The number of code points in well-formed UTF-8.
int countCodePoints(std::string_view utf8);

}  // namespace rank

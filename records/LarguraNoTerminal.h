#pragma once
// How many columns of a terminal a text takes, so that the report's columns
// line up whatever the names hold: a letter with its accents takes one, a
// wide character (Chinese, Japanese, Korean) or an emoji takes two.

#include <cstddef>
#include <string_view>

namespace golvix {

/// The columns `texto` (UTF-8, every character printable) takes in a terminal.
std::size_t larguraNoTerminal(std::string_view texto);

}  // namespace golvix

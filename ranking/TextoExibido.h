#pragma once
// Text that comes from outside (the ranking service) made fit to show in a row:
// safe characters only, and never wider than its field (caberNaLargura, shared
// with every screen that shows a name).

#include <string>
#include <string_view>

#include "shell/TextoQueCabe.h"

namespace golvix {

/// Invalid UTF-8 becomes U+FFFD, every control character (and the line and
/// paragraph separators) a blank; blanks at either end are dropped.
std::string textoSeguro(std::string_view bruto);

}  // namespace golvix

#pragma once
// Text that comes from outside (the ranking service) made fit to show in a row:
// safe characters only, and never wider than its field.

#include <functional>
#include <string>
#include <string_view>

namespace golvix {

/// Invalid UTF-8 becomes U+FFFD, every control character (and the line and
/// paragraph separators) a blank; blanks at either end are dropped.
std::string textoSeguro(std::string_view bruto);

/// Width of a run of text in the units the limit is given in.
using MedirTexto = std::function<double(std::string_view)>;

/// The text as it is when it fits in `largura`; otherwise its longest start that
/// fits followed by "…", cut between graphemes, never inside one.
std::string caberNaLargura(std::string_view texto, double largura, const MedirTexto& medir);

}  // namespace golvix

#pragma once
// A text made to fit a box of fixed width: cut with an ellipsis between whole
// characters as a reader sees them, never inside one. For names above all,
// which a child may write as long as the form allows.

#include <functional>
#include <string>
#include <string_view>

namespace platform {
class FontSource;
class TextField;
}  // namespace platform

namespace golvix {

/// Width of a run of text in the units the limit is given in.
using MedirTexto = std::function<double(std::string_view)>;

/// The text as it is when it fits in `largura`; otherwise its longest start that
/// fits followed by "…", cut between graphemes, never inside one.
std::string caberNaLargura(std::string_view texto, double largura, const MedirTexto& medir);

/// Shows `texto` in a one-line field, shortened to the field's width.
void mostrarCabendo(platform::TextField& campo, std::string_view texto,
                    platform::FontSource& fontes);

}  // namespace golvix

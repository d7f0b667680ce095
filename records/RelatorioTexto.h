#pragma once
// The teacher's report as plain text, for a terminal or a printer.

#include <string>

#include "records/Relatorio.h"

namespace golvix {

/// The title, then one block per player: the four parts in aligned columns
/// under Portuguese headings, then the questions missed most.
std::string relatorioEmTexto(const Relatorio& rel);

}  // namespace golvix

#pragma once
// The teacher's report as CSV, for a spreadsheet.

#include <string>

#include "records/Relatorio.h"

namespace golvix {

/// RFC 4180, UTF-8, CRLF line ends: a header row, then per player one row for
/// each part (Tipo "parte") followed by one row for each question missed most
/// (Tipo "pergunta"). Every row has every column; a column that does not
/// belong to a row's kind is empty.
std::string relatorioEmCsv(const Relatorio& rel);

}  // namespace golvix

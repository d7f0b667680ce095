/*
 * Reads the player data into one report, prints it as text or CSV, writes the CSV to a file when
 * one is named, and turns the outcome into an exit code.
 */
#include "records/ComandoRelatorio.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <ostream>

#include "records/Relatorio.h"
#include "records/RelatorioCsv.h"
#include "records/RelatorioTexto.h"

namespace golvix {

int imprimirRelatorio(platform::LocalStore* store, const std::string& csv, std::ostream& out,
                      std::ostream& err) {
  Relatorio rel = store ? lerRelatorio(*store) : Relatorio{};
  if (csv == "-") {
    out << relatorioEmCsv(rel);
  } else {
    out << relatorioEmTexto(rel);
  }
  out.flush();
  int code = rel.registros == Relatorio::Registros::Danificados ? 1 : 0;
  if (!csv.empty() && csv != "-") {
    std::ofstream file(csv, std::ios::binary | std::ios::trunc);
    if (file) file << relatorioEmCsv(rel);
    // Closing writes out what is still buffered, so the check below also catches a failure that
    // shows only then.
    if (file) file.close();
    if (!file) {
      err << "golvix: cannot write " << csv << ": " << std::strerror(errno) << "\n";
      return 1;
    }
  }
  return code;
}

}  // namespace golvix

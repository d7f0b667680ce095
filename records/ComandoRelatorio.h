#pragma once
// `golvix --report`: the teacher's report of the player data on this machine,
// printed, and written as CSV when asked.

#include <iosfwd>
#include <string>

namespace platform {
class LocalStore;
}

namespace golvix {

/// Prints the report of `store` (null when the data folder holds no store yet:
/// no players) as text to `out`. With `csv` a file name, it also writes the CSV
/// there; with "-", it prints the CSV to `out` in place of the text. Returns the
/// exit code: 0, or 1 when the records are damaged or the CSV cannot be written.
int imprimirRelatorio(platform::LocalStore* store, const std::string& csv, std::ostream& out,
                      std::ostream& err);

}  // namespace golvix

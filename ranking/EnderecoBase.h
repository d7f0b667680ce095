#pragma once
// Where the ranking service lives. Read here and nowhere else, so its source
// can change in one place.

#include <string>

namespace platform {
class Runtime;
}

namespace golvix {

/// The service's base address: scheme, host and the path up to the slash before "multi/".
std::string enderecoBase(const platform::Runtime& runtime);

}  // namespace golvix

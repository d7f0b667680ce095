#pragma once
// Where the ranking service lives. Read here and nowhere else, so its source
// can change in one place.

#include <string>

namespace platform {
class Runtime;
}

namespace golvix {

/// The setting that holds the ranking service's base address, and its default
/// (a service on this machine, as ./play starts one).
inline constexpr const char* kAjusteEnderecoRanking = "ranking-url";
inline constexpr const char* kEnderecoRankingPadrao = "http://127.0.0.1:8765/";

/// The service's base address: scheme, host and the path up to the slash before "multi/".
std::string enderecoBase(const platform::Runtime& runtime);

}  // namespace golvix

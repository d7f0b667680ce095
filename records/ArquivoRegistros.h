#pragma once
// Where the list of player records is kept between runs: the local store
// "quimbo_futebol_zon", under the key "pontuacao", the whole list at once.

#include "platform/core/Value.h"

namespace platform {
class LocalStore;
}

namespace golvix {

inline constexpr const char* kStoreRegistros = "quimbo_futebol_zon";
inline constexpr const char* kChaveRegistros = "pontuacao";

enum class Leitura {
  Vazia,       ///< nothing stored yet: the list is left as it is
  Lida,        ///< the list now holds what was stored
  Danificada,  ///< what was stored is not a list of records: kept aside, list left as it is
};

/// Replaces `pontuacao` with the stored list when there is a good one.
Leitura lerRegistros(platform::LocalStore& store, platform::List& pontuacao);

/// Writes the whole list and puts it on disk at once. False when the write did
/// not reach the disk: the previous content stays there, the list stays in
/// memory, and the next save writes it again.
bool gravarRegistros(platform::LocalStore& store, const platform::List& pontuacao);

}  // namespace golvix

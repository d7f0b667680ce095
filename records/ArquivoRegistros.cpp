#include "records/ArquivoRegistros.h"

#include "platform/core/Log.h"
#include "platform/store/LocalStore.h"
#include "records/RegistroAluno.h"

namespace golvix {

Leitura lerRegistros(platform::LocalStore& store, platform::List& pontuacao) {
  auto& s = store.store(kStoreRegistros);
  if (!s.contains(kChaveRegistros)) return Leitura::Vazia;
  const platform::Value& v = s.get(kChaveRegistros);
  if (!listaValida(v)) {
    // Kept aside for a person to look at; the game goes on without it, and the
    // next save starts the store afresh.
    platform::logWarn("player records are damaged (not a list of records); they are kept aside");
    s.moveAside("pontuacao is not a list of player records");
    return Leitura::Danificada;
  }
  pontuacao = v.asList();
  return Leitura::Lida;
}

bool gravarRegistros(platform::LocalStore& store, const platform::List& pontuacao) {
  auto& s = store.store(kStoreRegistros);
  s.setList(kChaveRegistros, pontuacao);
  if (s.flush()) return true;
  platform::logError(
      "player records could not be written to disk; they stay in memory and the "
      "next save tries again");
  return false;
}

}  // namespace golvix

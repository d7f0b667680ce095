/*
 * Builds player records and moves the stored list to and from disk through a LocalStore opened
 * just for that call. Writing must end before the game opens the same folder, and reading back
 * sees what was flushed there. gravarJogadores goes through gravarRegistros, so both use one store
 * and key.
 */
#include "tests/support/Jogadores.h"

#include <gtest/gtest.h>

#include "platform/store/LocalStore.h"
#include "records/ArquivoRegistros.h"
#include "records/RegistroAluno.h"

namespace golvix::test {

using namespace platform;

Record jogador(const std::string& nome, const std::string& email, const std::string& numero) {
  Record r = novoRegistroAluno();
  r.set("nomeAluno", nome);
  r.set("emailAluno", email.empty() ? "jogador@escola.br" : email);
  r.set("numeroAluno", numero);
  return r;
}

void gravarRegistros(const std::filesystem::path& dataDir, const Value& registros) {
  ManualClock clock;
  auto store = LocalStore::open(dataDir, clock, "golvix.sqlite3");
  store->store(kStoreRegistros).set(kChaveRegistros, registros);
  // The flush is checked while the store is still open, since the test reads the data through
  // another one.
  ASSERT_TRUE(store->store(kStoreRegistros).flush());
}

void gravarJogadores(const std::filesystem::path& dataDir, const std::vector<Record>& jogadores) {
  List l = listaInicial();
  for (const auto& j : jogadores) l.push_back(j);
  gravarRegistros(dataDir, l);
}

Value registrosGravados(const std::filesystem::path& dataDir) {
  ManualClock clock;
  auto store = LocalStore::open(dataDir, clock, "golvix.sqlite3");
  return store->store(kStoreRegistros).get(kChaveRegistros);
}

}  // namespace golvix::test

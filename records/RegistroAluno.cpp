/*
 * Builds a player record with its defaults and the list that starts from one, and checks or
 * searches such lists. Per-part keys are all spelled by one helper. A stored list has to pass
 * listaValida before procurarNome walks it, as the search takes each element for a record without
 * asking.
 */
#include "records/RegistroAluno.h"

namespace golvix {

using platform::List;
using platform::Record;
using platform::Value;

std::string chave(std::string_view nome, int parte) {
  return std::string(nome) + std::to_string(parte);
}

Record novoRegistroAluno() {
  Record r;
  r.set("apagado", false);
  r.set("nomeAluno", "");
  r.set("emailAluno", "");
  r.set("numeroAluno", "");
  for (int n = 1; n <= kPartes; ++n) r.set(chave("fase", n), 1);
  for (int n = 1; n <= kPartes; ++n) r.set(chave("pontosGanho", n), 0);
  for (int n = 1; n <= kPartes; ++n) r.set(chave("estrela", n), 3);
  for (int n = 1; n <= kPartes; ++n) r.set(chave("tempoFase", n), "");
  for (int n = 1; n <= kPartes; ++n) r.set(chave("finalizado", n), false);
  return r;
}

List listaInicial() {
  return List{Value(novoRegistroAluno())};
}

bool listaValida(const Value& v) {
  if (!v.isList() || v.asList().empty()) return false;
  for (const Value& e : v.asList())
    if (!e.isRecord()) return false;
  return true;
}

std::optional<std::uint32_t> procurarNome(const List& pontuacao, std::string_view nome) {
  // Index 0 is skipped because the placeholder's name is empty: a search for "" would otherwise
  // find it.
  for (std::size_t i = 1; i < pontuacao.size(); ++i)
    if (pontuacao[i].asRecord().get("nomeAluno").isText() &&
        pontuacao[i].asRecord().get("nomeAluno").asText() == nome)
      return static_cast<std::uint32_t>(i);
  return std::nullopt;
}

}  // namespace golvix

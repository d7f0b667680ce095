/*
 * Keeps how often each question was answered right, wrong or not in time, in one store per player
 * index that also holds the player's name. `ler` does the reading and checking for both public
 * functions: `lerContagens` just reports what it found, while `contarPergunta` moves an unusable
 * store aside, raises one counter and writes the whole list back. A store's list is accepted
 * entirely or not at all.
 */
#include "records/ContagensPerguntas.h"

#include <limits>
#include <optional>

#include "platform/core/Log.h"
#include "platform/store/LocalStore.h"
#include "records/NumerosGuardados.h"

namespace golvix {

using platform::List;
using platform::NamedStore;
using platform::Record;
using platform::Value;

namespace {

constexpr std::uint32_t kMaximo = std::numeric_limits<std::uint32_t>::max();

// `DeOutro` means the store carries another player's name; its entries are then not checked.
enum class Achado { Vazio, Lidas, DeOutro, Danificadas };

bool mesmaPergunta(const Pergunta& a, const Pergunta& b) {
  if (a.parte != b.parte || a.fase != b.fase || a.texto != b.texto || a.resposta != b.resposta)
    return false;
  // Pictorial questions all have an empty text: their number tells them apart.
  return !a.texto.empty() || a.numero == b.numero;
}

std::optional<Contagem> lerContagem(const Value& v) {
  if (!v.isRecord()) return std::nullopt;
  const Record& r = v.asRecord();
  // The ranges for part, phase and number match the check in `contarPergunta`. They have to stay
  // equal, or a count written there could make the next read call the whole store damaged.
  auto parte = numeroInteiro(r.get("parte"), 1, 4);
  auto fase = numeroInteiro(r.get("fase"), 1, 4);
  auto numero = numeroInteiro(r.get("numero"), 1, 30);
  auto certas = numeroInteiro(r.get("certas"), 0, kMaximo);
  auto erradas = numeroInteiro(r.get("erradas"), 0, kMaximo);
  auto esgotado = numeroInteiro(r.get("tempoEsgotado"), 0, kMaximo);
  if (!parte || !fase || !numero || !certas || !erradas || !esgotado ||
      !r.get("pergunta").isText() || !r.get("resposta").isText())
    return std::nullopt;
  Contagem c;
  c.pergunta = {static_cast<int>(*parte), static_cast<int>(*fase), *numero,
                r.get("pergunta").asText(), r.get("resposta").asText()};
  c.certas = *certas;
  c.erradas = *erradas;
  c.tempoEsgotado = *esgotado;
  return c;
}

Value valorDe(const Contagem& c) {
  return Record{{"parte", c.pergunta.parte},
                {"fase", c.pergunta.fase},
                {"numero", c.pergunta.numero},
                {"pergunta", c.pergunta.texto},
                {"resposta", c.pergunta.resposta},
                {"certas", c.certas},
                {"erradas", c.erradas},
                {"tempoEsgotado", c.tempoEsgotado}};
}

Achado ler(const NamedStore& s, std::string_view nome, std::vector<Contagem>& out) {
  out.clear();
  if (s.values().empty()) return Achado::Vazio;
  const Value& dono = s.get(kChaveNomeContagens);
  const Value& perguntas = s.get(kChavePerguntas);
  if (!dono.isText() || !perguntas.isList()) return Achado::Danificadas;
  if (dono.asText() != nome) return Achado::DeOutro;
  for (const Value& v : perguntas.asList()) {
    std::optional<Contagem> c = lerContagem(v);
    if (!c) {
      // Drops the entries read so far: one bad entry rejects the list, and `out` holds entries
      // only when the result is `Lidas`.
      out.clear();
      return Achado::Danificadas;
    }
    out.push_back(std::move(*c));
  }
  return Achado::Lidas;
}

}  // namespace

std::string nomeStoreContagens(std::uint32_t indice) {
  return kPrefixoContagens + std::to_string(indice);
}

LeituraContagens lerContagens(platform::LocalStore& store, std::uint32_t indice,
                              std::string_view nome, std::vector<Contagem>& contagens) {
  switch (ler(store.store(nomeStoreContagens(indice)), nome, contagens)) {
    case Achado::Lidas:
      return LeituraContagens::Lidas;
    case Achado::Danificadas:
      return LeituraContagens::Danificadas;
    case Achado::Vazio:
    // An index whose store names someone else reads as no counts for this player.
    case Achado::DeOutro:
      break;
  }
  return LeituraContagens::Nenhuma;
}

bool contarPergunta(platform::LocalStore& store, std::uint32_t indice, std::string_view nome,
                    const Pergunta& pergunta, Desfecho desfecho) {
  if (pergunta.parte < 1 || pergunta.parte > 4 || pergunta.fase < 1 || pergunta.fase > 4 ||
      pergunta.numero < 1 || pergunta.numero > 30) {
    platform::logWarn("a question outside the sixteen phases is not counted");
    return false;
  }
  NamedStore& s = store.store(nomeStoreContagens(indice));
  std::vector<Contagem> contagens;
  Achado achado = ler(s, nome, contagens);
  // `contagens` is empty in both cases, so the list written below starts from this question alone.
  if (achado == Achado::DeOutro || achado == Achado::Danificadas) {
    // Kept for a person to look at; this player's counts start afresh.
    const char* porque = achado == Achado::DeOutro
                             ? "question counts of a player no longer at this index"
                             : "question counts are damaged";
    platform::logWarn(porque, " (", s.name(), "); they are kept aside");
    s.moveAside(porque);
  }
  Contagem* c = nullptr;
  // No early exit: should two entries match, the last one is counted.
  for (Contagem& k : contagens)
    if (mesmaPergunta(k.pergunta, pergunta)) c = &k;
  if (!c) {
    contagens.push_back({pergunta});
    // Taken after `push_back`, which may move the elements and leave older pointers dangling.
    c = &contagens.back();
  }
  std::uint32_t& n = desfecho == Desfecho::Certa    ? c->certas
                     : desfecho == Desfecho::Errada ? c->erradas
                                                    : c->tempoEsgotado;
  // Stops at 4294967295; one more would wrap to 0.
  if (n < kMaximo) ++n;

  List lista;
  lista.reserve(contagens.size());
  for (const Contagem& k : contagens) lista.push_back(valorDe(k));
  // Name and list are written together, as `ler` takes a store for damaged when either has the
  // wrong type.
  s.set(kChaveNomeContagens, std::string(nome));
  s.set(kChavePerguntas, std::move(lista));
  if (s.flush()) return true;
  platform::logError(
      "question counts could not be written to disk; they stay in memory and the next "
      "count tries again");
  return false;
}

}  // namespace golvix

/*
 * Fills a data directory with a fixed class of players and question counts, mixing ordinary
 * records with malformed ones so that tests have both to read back. The player records are built
 * in memory and written in one go by gravarJogadores; then a LocalStore is opened on the same
 * directory and the counts go in, one named store per index. Nothing but the index ties the counts
 * to a player, so the numbers passed below must keep following the order of the player list.
 */
#include "tests/support/TurmaDeExemplo.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/store/LocalStore.h"
#include "records/ContagensPerguntas.h"
#include "records/RegistroAluno.h"
#include "tests/support/Jogadores.h"

namespace golvix::test {

using namespace platform;

namespace {

// Stores one part's progress under five keys, each made from a field name and the part number n.
// The fields are taken as Value, not as typed arguments, so a caller can also store a wrong type,
// as duda's rows do.
void parte(Record& r, int n, Value fase, Value pontos, Value estrela, Value tempo,
           Value finalizado) {
  r.set(chave("fase", n), std::move(fase));
  r.set(chave("pontosGanho", n), std::move(pontos));
  r.set(chave("estrela", n), std::move(estrela));
  r.set(chave("tempoFase", n), std::move(tempo));
  r.set(chave("finalizado", n), std::move(finalizado));
}

// One row of counts. The texts are borrowed pointers, which suits the string literals used below;
// perguntas turns each row into a Record.
struct Linha {
  int parte, fase, numero;
  const char* texto;
  const char* resposta;
  int certas, erradas, esgotado;
};

Value perguntas(const std::vector<Linha>& linhas) {
  List l;
  for (const Linha& k : linhas)
    l.push_back(Record{{"parte", k.parte},
                       {"fase", k.fase},
                       {"numero", k.numero},
                       {"pergunta", k.texto},
                       {"resposta", k.resposta},
                       {"certas", k.certas},
                       {"erradas", k.erradas},
                       {"tempoEsgotado", k.esgotado}});
  return l;
}

// Returns void because ASSERT_TRUE needs it. A failed flush leaves this function only, and the
// caller goes on to the next store.
void contagens(LocalStore& store, int indice, const std::string& nome, Value lista) {
  NamedStore& s = store.store(nomeStoreContagens(static_cast<std::uint32_t>(indice)));
  s.set(kChaveNomeContagens, nome);
  s.set(kChavePerguntas, std::move(lista));
  ASSERT_TRUE(s.flush());
}

}  // namespace

void gravarTurmaDeExemplo(const std::filesystem::path& dataDir) {
  Record ana = jogador("Ana Júlia", "ana@escola.br", "00017");
  parte(ana, 1, 1, 197, 3, "00:31:5", true);  // finished: back at phase 1
  parte(ana, 2, 3, 40, 1, "00:37:5", false);  // two phases played
  parte(ana, 3, 1, 0, 2, Value(), false);     // started afresh, not played yet
  Record bruno = jogador("Bruno, o \"Rápido\"", "bruno@escola.br", "00023");
  parte(bruno, 4, 5, 310, 2, "00:04:0", true);  // killed before the closing message
  Record caio = jogador("Caio_excluido_3/5/2026_____horário___ 10:4", "caio@escola.br", "00031");
  caio.set("apagado", true);
  Record duda = jogador("=SOMA(1;2)", "duda@escola.br", "00042");
  parte(duda, 1, 9, -3, 7, 42, true);
  // The types are off too: a fractional phase, a list where the other rows hold a time text, and
  // the text "sim" where they hold a bool.
  parte(duda, 2, 2.5, 1e300, 1, List{}, "sim");
  Record eva = jogador("Eva\tLima\x1b[2J", "eva@escola.br", "00050");
  parte(eva, 3, 2, 12, 0, "00:51:2", false);
  Record li = jogador("李小龙 🦁", "li@escola.br", "00061");
  // The order here sets the indexes used below: ana is 1 and li is 6.
  gravarJogadores(dataDir, {ana, bruno, caio, duda, eva, li});

  ManualClock clock;
  auto store = LocalStore::open(dataDir, clock, "golvix.sqlite3");
  // The rows are not sorted by part, as part 2 and another part 1 come last. One text is written
  // with a full-width digit and one is empty.
  contagens(*store, 1, "Ana Júlia",
            perguntas({{1, 1, 1, "1 + 1", "2", 5, 0, 0},
                       {1, 1, 2, "3 + 4", "7", 2, 1, 0},
                       {3, 2, 4, "7 x 8", "56", 1, 4, 1},
                       {3, 2, 9, "６ x ７", "42", 0, 2, 3},
                       {4, 4, 11, "17:4", "4,25", 0, 3, 0},
                       {4, 4, 26, "", "2", 0, 2, 1},
                       {2, 3, 1, "15 - 8", "7", 0, 0, 1},
                       {1, 2, 3, "5 + 5", "10", 0, 1, 0}}));
  contagens(*store, 3, "Caio", perguntas({{1, 1, 1, "1 + 1", "2", 0, 9, 9}}));
  // The name matches player 4, but the questions key holds a text instead of a list.
  NamedStore& duda4 = store->store(nomeStoreContagens(4));
  duda4.set(kChaveNomeContagens, "=SOMA(1;2)");
  duda4.set(kChavePerguntas, "não é uma lista");
  ASSERT_TRUE(duda4.flush());
  contagens(*store, 5, "Eva\tLima\x1b[2J", perguntas({{3, 1, 7, "6 x 7", "42", 3, 0, 0}}));
  // The name differs from that of player 6, which is the only sign that these counts are not his.
  contagens(*store, 6, "Fulano", perguntas({{2, 1, 1, "9 - 3", "6", 0, 4, 0}}));
}

}  // namespace golvix::test

// Each question of a phase counted for the player as it is answered or runs out
// of time, in a store of its own, through the real game.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "match/Fase.h"
#include "platform/store/LocalStore.h"
#include "records/ArquivoRegistros.h"
#include "records/ContagensPerguntas.h"
#include "records/RegistroAluno.h"
#include "tests/store/FaultVfs.h"
#include "tests/store/StoreFixture.h"
#include "tests/support/LogCapture.h"
#include "tests/support/MatchFixture.h"

namespace golvix::test {
namespace {

using namespace platform;

struct Esperada {
  std::uint32_t numero, certas, erradas, tempoEsgotado;
};

class ContagensTest : public MatchTest {
 protected:
  /// What is on disk now for Ana, at index 1, read afresh.
  std::vector<Contagem> gravadas(const std::string& nome = "Ana") {
    ManualClock clock;
    auto store = LocalStore::open(dataDir(), clock, "golvix.sqlite3");
    std::vector<Contagem> c;
    EXPECT_EQ(lerContagens(*store, 1, nome, c), LeituraContagens::Lidas);
    return c;
  }
  /// The counts hold these questions of part 3, phase 1, in this order, with the
  /// bank's texts.
  void esperar(const std::vector<Contagem>& c, const std::vector<Esperada>& esperadas) {
    ASSERT_EQ(c.size(), esperadas.size());
    for (std::size_t i = 0; i < c.size(); ++i) {
      const Esperada& e = esperadas[i];
      SCOPED_TRACE("question " + std::to_string(e.numero));
      EXPECT_EQ(c[i].pergunta.parte, 3);
      EXPECT_EQ(c[i].pergunta.fase, 1);
      EXPECT_EQ(c[i].pergunta.numero, e.numero);
      EXPECT_EQ(c[i].pergunta.texto, banco_.Array_pergunta[e.numero]);
      EXPECT_EQ(c[i].pergunta.resposta, banco_.alternativa_[e.numero][1]);
      EXPECT_EQ(c[i].certas, e.certas);
      EXPECT_EQ(c[i].erradas, e.erradas);
      EXPECT_EQ(c[i].tempoEsgotado, e.tempoEsgotado);
    }
  }
  Fase& abrir() {
    Fase& f = openPhase(3, 1);
    banco_.Array_pergunta = f.Array_pergunta;
    banco_.alternativa_ = f.alternativa_;
    return f;
  }

  Banco banco_;
};

TEST_F(ContagensTest, ARightAWrongAndATimeOutAreCountedOnceEachAndKeptForTheNextRun) {
  Fase& f = abrir();
  answer(true);
  answer(false);
  game().wait(15500);  // question 3 runs out of time
  ASSERT_EQ(f.pergunta, 4u);
  // On disk at once, before the phase ends.
  esperar(gravadas(), {{1, 1, 0, 0}, {2, 0, 1, 0}, {3, 0, 0, 1}});

  restart();
  abrir();
  answer(false);
  esperar(gravadas(), {{1, 1, 1, 0}, {2, 0, 1, 0}, {3, 0, 0, 1}});
}

TEST_F(ContagensTest, ThePlayerRecordsKeepTheirLayout) {
  abrir();
  answer(false);
  game().click("botaoAcerto");  // a phase end: the records are saved
  const Value gravados = registrosGravados(dataDir());
  const Record& ana = gravados.asList()[1].asRecord();
  ASSERT_EQ(ana.get("fase3").asInt(), 2);
  std::vector<std::string> chaves, novas;
  for (const auto& [k, v] : ana) chaves.push_back(k);
  for (const auto& [k, v] : novoRegistroAluno()) novas.push_back(k);
  EXPECT_EQ(chaves, novas);
  EXPECT_EQ(game().store().store(kStoreRegistros).values().size(), 1u) << "only pontuacao";
  esperar(gravadas(), {{1, 0, 1, 0}});
}

TEST_F(ContagensTest, ACountThatCannotBeWrittenIsLoggedKeptAndWrittenWithTheNext) {
  LogCapture log;
  platform::test::FaultVfs disk;  // under the game's store from its start
  abrir();
  disk.fillDisk();
  answer(true);
  EXPECT_EQ(log.count("question counts could not be written", LogLevel::Error), 1);
  disk.clear();
  answer(false);
  restart();
  esperar(gravadas(), {{1, 1, 0, 0}, {2, 0, 1, 0}});
}

TEST_F(ContagensTest, CountsLeftByAnotherPlayerAtTheIndexAreKeptAsideNotTakenOver) {
  {
    ManualClock clock;
    auto store = LocalStore::open(dataDir(), clock, "golvix.sqlite3");
    ASSERT_TRUE(contarPergunta(*store, 1, "Lia", {3, 1, 1, "1 x 1", "1"}, Desfecho::Errada));
  }
  LogCapture log;
  abrir();
  answer(true);
  esperar(gravadas(), {{1, 1, 0, 0}});
  EXPECT_EQ(log.count("kept aside"), 1);
  platform::test::RawDb db(dataDir() / "golvix.sqlite3");
  EXPECT_EQ(db.query("SELECT count(*) FROM quarantine WHERE CAST(store AS TEXT) = 'contagens_1'"),
            (std::vector<std::vector<std::string>>{{"2"}}))
      << "Lia's name and her counts";
}

}  // namespace
}  // namespace golvix::test

// The player record as stored after a real phase end keeps the layout of a new
// record: the same keys in the same order, each of the same type. The phase end
// computes its numbers as reals; whoever reads the stored layout must still
// find 2, 86 and 3, never 2.0, 86.0 and 3.0, after a restart too.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "match/Fase.h"
#include "platform/store/ValueJson.h"
#include "records/RegistroAluno.h"
#include "shell/Shell.h"
#include "tests/store/StoreFixture.h"
#include "tests/support/MatchFixture.h"

namespace golvix::test {
namespace {

using namespace platform;

// The kind of each key of a record, in order: what a reader of the layout sees.
std::vector<std::string> layout(const Record& r) {
  std::vector<std::string> out;
  for (const auto& [key, value] : r) {
    const char* kind = value.isInt()      ? "whole"
                       : value.isDouble() ? "real"
                       : value.isText()   ? "text"
                       : value.isBool()   ? "boolean"
                       : value.isNone()   ? "no value"
                                          : "other";
    out.push_back(key + ": " + kind);
  }
  return out;
}

class StoredTypesTest : public MatchTest {
 protected:
  // The stored text of the records, as the database holds it.
  std::string storedText() {
    platform::test::RawDb raw(dataDir() / "golvix.sqlite3");
    auto rows = raw.query(
        "SELECT value FROM entry WHERE store = CAST('quimbo_futebol_zon' AS BLOB) "
        "AND key = CAST('pontuacao' AS BLOB)");
    return rows.empty() ? "" : rows[0][0];
  }

  // Ana's record as stored: read back from the stored text, and that text must
  // hold no whole number written as a real.
  Record storedAna() {
    const std::string text = storedText();
    EXPECT_EQ(text.find(".0,"), std::string::npos) << text;
    EXPECT_EQ(text.find(".0}"), std::string::npos) << text;
    auto v = decodeValue(text);
    EXPECT_TRUE(v && v->asList().size() == 2) << text;
    return v ? v->asList().at(1).asRecord() : Record();
  }

  // The way back into the part on the next run: Ana chosen, the part continued
  // where she left it (the first phase screen of the part stands in for each).
  void continuePart(int parte) {
    restart();
    game().run("click mcBarra\nclick btnAvancar");
    const Record& r = shell().registroAtual();
    const auto fase = static_cast<std::uint32_t>(r.get(chave("fase", parte)).asInt());
    shell().valor_parte = static_cast<std::uint32_t>(parte);
    shell().valor_fase = 1;
    shell().acerto = static_cast<std::uint32_t>(r.get(chave("pontosGanho", parte)).asInt());
    shell().telaInstrucoes();
    game().run("click btnOK\nframes 1");
    ASSERT_NE(phase(), nullptr);
    shell().valor_fase = fase;
  }
};

TEST_F(StoredTypesTest, APhaseEndStoresWholeNumbersAsANewRecordHasThem) {
  const std::vector<std::string> newLayout = layout(novoRegistroAluno());

  openPhase(3, 1);
  game().wait(83 * 12);  // a second off the clock
  game().click("botaoAcerto");
  Record once = storedAna();
  EXPECT_EQ(layout(once), newLayout);
  EXPECT_EQ(once.get("fase3"), Value(2));
  EXPECT_EQ(once.get("estrela3"), Value(3));
  EXPECT_EQ(once.get("pontosGanho3"), Value(shell().acerto.value()));

  // The next run reads it back, plays the next phase, and stores it alike.
  continuePart(3);
  EXPECT_EQ(layout(shell().registroAtual()), newLayout) << "as read on the next run";
  game().click("botaoAcerto");
  Record twice = storedAna();
  EXPECT_EQ(layout(twice), newLayout);
  EXPECT_EQ(twice.get("fase3"), Value(3));
  EXPECT_EQ(twice.get("pontosGanho3"), Value(shell().acerto.value()));
}

}  // namespace
}  // namespace golvix::test

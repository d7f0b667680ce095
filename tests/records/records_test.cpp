// The player records: their layout, finding and adding players, and how the
// list is kept on disk, also when the disk fails or holds something damaged.

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cstdio>
#include <fstream>
#include <sstream>

#include "platform/store/LocalStore.h"
#include "records/ArquivoRegistros.h"
#include "records/RegistroAluno.h"
#include "shell/Shell.h"
#include "tests/support/Jogadores.h"
#include "tests/support/ShellFixture.h"

namespace golvix::test {
namespace {

using namespace platform;

// Checks the records at three levels: the plain functions on lists built in memory, the shell's
// saves and reloads against what is on disk, and the real program run as a process. This helper
// starts from a new record, so a test player has every key in the right order and differs only in
// its name. Index 0 of a list is a placeholder: the first player is at 1, and a list of two
// players has size 3.
Record jogador(const std::string& nome) {
  Record r = novoRegistroAluno();
  r.set("nomeAluno", nome);
  return r;
}

TEST(RegistroAluno, KeysInOrderWithTheirDefaults) {
  Record r = novoRegistroAluno();
  std::vector<std::string> keys;
  for (const auto& [k, v] : r) keys.push_back(k);
  // The keys are grouped by field and then by number, all four of one field before the next field:
  // 4 single keys and 5 times 4 numbered ones, 24 in all.
  std::vector<std::string> expected = {"apagado", "nomeAluno", "emailAluno", "numeroAluno"};
  for (const char* k : {"fase", "pontosGanho", "estrela", "tempoFase", "finalizado"})
    for (int n = 1; n <= 4; ++n) expected.push_back(chave(k, n));
  EXPECT_EQ(keys, expected);
  EXPECT_EQ(r.get("apagado"), Value(false));
  EXPECT_EQ(r.get("nomeAluno"), Value(""));
  for (int n = 1; n <= 4; ++n) {
    EXPECT_EQ(r.get(chave("fase", n)), Value(1));
    EXPECT_EQ(r.get(chave("pontosGanho", n)), Value(0));
    EXPECT_EQ(r.get(chave("estrela", n)), Value(3)) << "a new record holds 3 stars, not 0";
    EXPECT_EQ(r.get(chave("tempoFase", n)), Value("")) << "the empty text, not no value";
    EXPECT_EQ(r.get(chave("finalizado", n)), Value(false));
  }
}

TEST(RegistroAluno, FindsTheFirstPlayerOfANameFromIndexOne) {
  List l = listaInicial();
  // Behind the placeholder the players get the indexes 1, 2 and 3, so a search from the end would
  // give 3 for Ana.
  for (const char* n : {"Ana", "Bruno", "Ana"}) l.push_back(jogador(n));
  EXPECT_EQ(procurarNome(l, "Ana"), 1u) << "of two records of one name, the lower index";
  EXPECT_EQ(procurarNome(l, "Bruno"), 2u);
  EXPECT_EQ(procurarNome(l, "ana"), std::nullopt) << "names compare exactly";
  EXPECT_EQ(procurarNome(l, ""), std::nullopt) << "the placeholder is never found";
}

TEST(RegistroAluno, OnlyAListOfRecordsIsAListOfPlayers) {
  List withNumber = listaInicial();
  // The placeholder is in order here; the one element that is not a record is enough to refuse the
  // whole list.
  withNumber.emplace_back(7);
  EXPECT_TRUE(listaValida(Value(listaInicial())));
  EXPECT_FALSE(listaValida(Value(List{}))) << "no placeholder";
  EXPECT_FALSE(listaValida(Value("pontuacao")));
  EXPECT_FALSE(listaValida(Value(novoRegistroAluno()))) << "one record is not a list";
  EXPECT_FALSE(listaValida(Value(withNumber)));
  EXPECT_FALSE(listaValida(Value()));
}

class RecordsTest : public ShellTest {
 protected:
  // The typed fields must be filled first, because gravaUsuario_novo builds the new record from
  // them. Afterwards linha is the index of the new player.
  void registrar(Shell& s, const std::string& nome) {
    s.nomeDigitado = nome;
    s.emailDigitado = nome + "@escola.br";
    s.numeroDigitado = "00001";
    s.gravaUsuario_novo();
  }
};

TEST_F(RecordsTest, PlayersAreAppendedAndKeepTheirIndexForGood) {
  Shell& s = startShell();
  registrar(s, "Ana");
  EXPECT_EQ(s.linha, 1u);
  registrar(s, "Bruno");
  EXPECT_EQ(s.linha, 2u);
  // A deletion only marks the record and changes its name.
  s.pontuacao[1].record().set("apagado", true);
  // The record stays in its place, so Caio below gets index 3 and not the index 1 of the deleted
  // player.
  s.pontuacao[1].record().set("nomeAluno", "Ana_excluido_5/3/2024_____horário___ 14:7");
  s.gravaValor();
  registrar(s, "Caio");
  EXPECT_EQ(s.linha, 3u);
  s.nomeDigitado = "Ana";
  // A search that finds nothing leaves linha as it was, at Caio's 3. Finding the deleted record
  // would have set it to 1.
  s.procurarNome();
  EXPECT_EQ(s.linha, 3u) << "a deleted player is not found under its old name";
  EXPECT_EQ(storedRecords(), Value(s.pontuacao));
}

TEST_F(RecordsTest, ANewRecordResetsThePhaseCountersAndIsSavedAtOnce) {
  Shell& s = startShell();
  // All three differ from the values expected after the reset, 0, 0 and 1, so the checks cannot
  // pass without one.
  s.quantidadeEstrela = 2;
  s.acerto = 30;
  s.valor_pergunta = 7;
  registrar(s, "Ana");
  EXPECT_EQ(s.quantidadeEstrela, 0u);
  EXPECT_EQ(s.acerto, 0u);
  EXPECT_EQ(s.valor_pergunta, 1u);
  Value stored = storedRecords();
  // The placeholder is stored too: one player makes two elements.
  ASSERT_EQ(stored.asList().size(), 2u);
  EXPECT_EQ(stored.asList()[1].asRecord().get("nomeAluno"), Value("Ana"));
  EXPECT_EQ(stored.asList()[1].asRecord().get("numeroAluno"), Value("00001"));
}

TEST_F(RecordsTest, LoadingLeavesThingsAloneWhenThereIsNothingToFind) {
  Shell& s = startShell();
  s.linha = 0;
  s.recebeValor();  // empty store
  EXPECT_EQ(s.pontuacao, listaInicial());
  EXPECT_EQ(s.linha, 0u);
  registrar(s, "Ana");
  s.linha = 1;
  // A match with the placeholder would move linha from 1 to 0.
  s.nomeDigitado = "";
  s.recebeValor();
  EXPECT_EQ(s.linha, 1u) << "no registered player has an empty name";
}

TEST_F(RecordsTest, NoValueStaysDistinctFromTheEmptyTextAcrossARestart) {
  Shell& s = startShell();
  registrar(s, "Ana");
  // Three states must survive the restart: no value in part 2, a text in part 3, and in part 1 the
  // empty text that a new record holds.
  s.registroAtual().set("tempoFase2", Value());  // as Start leaves it
  s.registroAtual().set("tempoFase3", "00:37:5");
  s.gravaValor();
  restart();
  Shell& again = shell();
  again.nomeDigitado = "Ana";
  again.recebeValor();
  ASSERT_EQ(again.linha, 1u);
  const Record& r = again.registroAtual();
  EXPECT_TRUE(r.get("tempoFase2").isNone());
  EXPECT_EQ(r.get("tempoFase1"), Value(""));
  EXPECT_EQ(r.get("tempoFase3"), Value("00:37:5"));
  // The key itself must still be there; a record that lost it would no longer have its full
  // layout.
  EXPECT_TRUE(r.contains("tempoFase2"));
}

TEST_F(RecordsTest, AFailedSaveKeepsTheDiskAsItWasAndTheNextSaveWrites) {
  Shell& s = startShell();
  registrar(s, "Ana");
  Value before = storedRecords();
  game().store().limitPagesForTesting(1);  // the disk is full
  registrar(s, "Bruno");
  EXPECT_EQ(s.pontuacao.size(), 3u) << "the list in memory keeps the new player";
  EXPECT_EQ(storedRecords(), before) << "the previous content is intact";
  s.nomeDigitado = "Bruno";
  // The disk holds only the placeholder and Ana. Taking the list from there would drop Bruno and
  // leave a size of 2.
  s.recebeValor();  // a part button reloads: nothing may be lost
  EXPECT_EQ(s.pontuacao.size(), 3u);
  game().store().limitPagesForTesting(100000);
  // A save writes the whole list, so Bruno reaches the disk without being registered again.
  s.gravaValor();
  EXPECT_EQ(storedRecords(), Value(s.pontuacao));
}

TEST_F(RecordsTest, DamagedRecordsAreKeptAsideAndTheGameStartsAfresh) {
  // A value that can be read but has the wrong shape: a text where a list of records belongs.
  gravarRegistros(dataDir_, Value("not a list at all"));
  Shell& s = startShell();
  EXPECT_EQ(s.pontuacao, listaInicial());
  EXPECT_EQ(s.linha, 0u);
  EXPECT_TRUE(storedRecords().isNone()) << "nothing overwritten until the next save";
  // Kept for a person to look at.
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open((dataDir_ / "golvix.sqlite3").c_str(), &db), SQLITE_OK);
  sqlite3_stmt* st = nullptr;
  ASSERT_EQ(sqlite3_prepare_v2(db, "SELECT count(*) FROM quarantine", -1, &st, nullptr), SQLITE_OK);
  ASSERT_EQ(sqlite3_step(st), SQLITE_ROW);
  EXPECT_GE(sqlite3_column_int(st, 0), 1);
  // The statement goes before the connection, since sqlite3_close refuses to close while one is
  // still open.
  sqlite3_finalize(st);
  sqlite3_close(db);
  registrar(s, "Ana");
  EXPECT_EQ(storedRecords(), Value(s.pontuacao));
}

TEST(RecordsInTheRealProgram, AreGivenBackExactlyOnTheNextRun) {
  TempDir dir;
  Record ana = jogador("Ana");
  // Part 1 gets no value while part 2 keeps the empty text of a new record, so the output must
  // show null for one and "" for the other.
  ana.set("tempoFase1", Value());
  gravarJogadores(dir.path(), {ana});
  auto script = dir.path() / "run.txt";
  std::ofstream(script) << "frames 200\nclick btStart\nframes 3\nstore quimbo_futebol_zon\n";
  // The second run reads the folder as the first one left it, so a value changed by loading or
  // leaving would show there.
  for (int run = 0; run < 2; ++run) {
    std::string cmd = std::string(GOLVIX_BINARY) + " --headless --data-dir '" +
                      dir.path().string() + "' --script '" + script.string() + "' 2>/dev/null";
    FILE* p = popen(cmd.c_str(), "r");
    ASSERT_NE(p, nullptr);
    std::string out;
    char buf[4096];
    while (std::size_t n = fread(buf, 1, sizeof buf, p)) out.append(buf, n);
    // The output is read to its end first, so the program cannot hang on a full pipe. A status of
    // 0 means that it ended normally with exit code 0.
    ASSERT_EQ(pclose(p), 0) << out;
    EXPECT_NE(out.find(R"("tempoFase1":null)"), std::string::npos) << out;
    EXPECT_NE(out.find(R"("tempoFase2":"")"), std::string::npos) << out;
    EXPECT_NE(out.find(R"("nomeAluno":"Ana")"), std::string::npos) << out;
  }
}

}  // namespace
}  // namespace golvix::test

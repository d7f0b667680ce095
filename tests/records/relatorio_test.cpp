// The teacher's report of a class stored on this machine, as text and as CSV,
// from the report itself and from `golvix --report`.

#include <sys/wait.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "game/Comportamentos.h"
#include "game/Programa.h"
#include "platform/app/Application.h"
#include "platform/store/LocalStore.h"
#include "records/ArquivoRegistros.h"
#include "records/Relatorio.h"
#include "records/RelatorioCsv.h"
#include "records/RelatorioTexto.h"
#include "tests/support/Jogadores.h"
#include "tests/support/TestGame.h"
#include "tests/support/TurmaDeExemplo.h"

namespace golvix::test {
namespace {

using namespace platform;

// Columns are counted in a terminal's cells: the full-width "６" and "７" take
// two each, so "６ x ７" is seven wide.
const std::string kTextoDaTurma = R"(Golvix: relatório do professor
5 jogadores. 1 jogador apagado não aparece.

Ana Júlia
  Operação       Fase  Pontos  Estrelas  Tempo    Terminada
  Adição         4     197     3         00:31:5  sim
  Subtração      3     40      ------    00:37:5  não
  Multiplicação  1     ------  ------    ------   não
  Divisão        1     ------  ------             não
  Perguntas que mais errou:
  Operação       Fase  Pergunta            Resposta certa  Acertos  Erros  Tempo esgotado
  Multiplicação  2     7 x 8               56              1        4      1
  Multiplicação  2     ６ x ７             42              0        2      3
  Divisão        4     17:4                4,25            0        3      0
  Divisão        4     conta armada nº 26  2               0        2      1
  Adição         1     3 + 4               7               2        1      0

Bruno, o "Rápido"
  Operação       Fase  Pontos  Estrelas  Tempo    Terminada
  Adição         1     ------  ------             não
  Subtração      1     ------  ------             não
  Multiplicação  1     ------  ------             não
  Divisão        4     310     2         00:04:0  sim
  Ainda sem histórico de perguntas.

=SOMA(1;2)
  Operação       Fase    Pontos  Estrelas  Tempo   Terminada
  Adição         ------  ------  ------    42      sim
  Subtração      ------  ------  ------    ------  ------
  Multiplicação  1       ------  ------            não
  Divisão        1       ------  ------            não
  O histórico de perguntas está danificado.

Eva Lima [2J
  Operação       Fase  Pontos  Estrelas  Tempo    Terminada
  Adição         1     ------  ------             não
  Subtração      1     ------  ------             não
  Multiplicação  2     12      ------    00:51:2  não
  Divisão        1     ------  ------             não
  Nenhuma pergunta errada até agora.

李小龙 🦁
  Operação       Fase  Pontos  Estrelas  Tempo  Terminada
  Adição         1     ------  ------           não
  Subtração      1     ------  ------           não
  Multiplicação  1     ------  ------           não
  Divisão        1     ------  ------           não
  Ainda sem histórico de perguntas.
)";

// Every line gets its CR LF, the last one too, so the expected CSV ends with a line break.
std::string crlf(const std::vector<std::string>& linhas) {
  std::string out;
  for (const auto& l : linhas) out += l + "\r\n";
  return out;
}

// Thirteen columns serve both kinds of row. A "parte" row fills the first eight and leaves the
// last five empty; a "pergunta" row leaves the four from Pontos to Terminada empty. This constant
// has to stand before kCsvDaTurma, which copies it when it is initialized, in the order of the
// file.
const std::string kCabecalhoCsv =
    "Tipo,Jogador,Operação,Fase,Pontos,Estrelas,Tempo,Terminada,Pergunta,Resposta "
    "certa,Acertos,Erros,Tempo esgotado";

// A name that a spreadsheet would run as a formula keeps a quote in front.
const std::string kCsvDaTurma = crlf({
    kCabecalhoCsv,
    "parte,Ana Júlia,Adição,4,197,3,00:31:5,sim,,,,,",
    "parte,Ana Júlia,Subtração,3,40,------,00:37:5,não,,,,,",
    "parte,Ana Júlia,Multiplicação,1,------,------,------,não,,,,,",
    "parte,Ana Júlia,Divisão,1,------,------,,não,,,,,",
    "pergunta,Ana Júlia,Multiplicação,2,,,,,7 x 8,56,1,4,1",
    "pergunta,Ana Júlia,Multiplicação,2,,,,,６ x ７,42,0,2,3",
    "pergunta,Ana Júlia,Divisão,4,,,,,17:4,\"4,25\",0,3,0",
    "pergunta,Ana Júlia,Divisão,4,,,,,conta armada nº 26,2,0,2,1",
    "pergunta,Ana Júlia,Adição,1,,,,,3 + 4,7,2,1,0",
    "parte,\"Bruno, o \"\"Rápido\"\"\",Adição,1,------,------,,não,,,,,",
    "parte,\"Bruno, o \"\"Rápido\"\"\",Subtração,1,------,------,,não,,,,,",
    "parte,\"Bruno, o \"\"Rápido\"\"\",Multiplicação,1,------,------,,não,,,,,",
    "parte,\"Bruno, o \"\"Rápido\"\"\",Divisão,4,310,2,00:04:0,sim,,,,,",
    "parte,'=SOMA(1;2),Adição,------,------,------,42,sim,,,,,",
    "parte,'=SOMA(1;2),Subtração,------,------,------,------,------,,,,,",
    "parte,'=SOMA(1;2),Multiplicação,1,------,------,,não,,,,,",
    "parte,'=SOMA(1;2),Divisão,1,------,------,,não,,,,,",
    "parte,Eva Lima [2J,Adição,1,------,------,,não,,,,,",
    "parte,Eva Lima [2J,Subtração,1,------,------,,não,,,,,",
    "parte,Eva Lima [2J,Multiplicação,2,12,------,00:51:2,não,,,,,",
    "parte,Eva Lima [2J,Divisão,1,------,------,,não,,,,,",
    "parte,李小龙 🦁,Adição,1,------,------,,não,,,,,",
    "parte,李小龙 🦁,Subtração,1,------,------,,não,,,,,",
    "parte,李小龙 🦁,Multiplicação,1,------,------,,não,,,,,",
    "parte,李小龙 🦁,Divisão,1,------,------,,não,,,,,",
});

// Expected both for an empty data folder and for one that does not exist. A list with only deleted
// players has another wording, "Nenhum jogador.", followed by their number.
const std::string kTextoVazio =
    "Golvix: relatório do professor\nNenhum jogador registrado ainda.\n";

// Gives each test a data folder of its own and two ways to the report: relatorio() reads the store
// inside the test, while golvix() runs the built program and collects what it prints. Both are
// held against the same expected texts, so the flags and the output of the program are checked
// along with the report.
class RelatorioTest : public ::testing::Test {
 protected:
  // The store is open only during this call, while the Relatorio is used after it, so the report
  // must own all it holds.
  Relatorio relatorio() {
    auto store = LocalStore::open(data_.path(), clock_, "golvix.sqlite3");
    return lerRelatorio(*store);
  }

  struct Saida {
    // Stays -1 when the program could not be started or did not end normally, so neither can pass
    // for a real exit code.
    int codigo = -1;
    std::string out, err;
  };
  /// The real program, with these flags after `--report`.
  Saida golvix(const std::string& flags) {
    Saida s;
    // popen hands over only the standard output, so the errors go through a file. It lies beside
    // the data folder, not in it, because one test checks that the folder is still empty after a
    // run.
    auto err = data_.path().parent_path() / (data_.path().filename().string() + ".err");
    std::string cmd =
        std::string(GOLVIX_BINARY) + " --report " + flags + " 2>'" + err.string() + "'";
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) return s;
    char buf[4096];
    while (std::size_t n = fread(buf, 1, sizeof buf, p)) s.out.append(buf, n);
    // Called only after the pipe was read to its end. What it returns is a wait status, not the
    // exit code: an exit with 1 has to be unpacked by WEXITSTATUS before it compares equal to 1.
    int status = pclose(p);
    s.codigo = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    std::ifstream in(err);
    std::stringstream text;
    text << in.rdbuf();
    s.err = text.str();
    std::filesystem::remove(err);
    return s;
  }
  std::string dir() const { return "--data-dir '" + data_.path().string() + "'"; }
  // Read in binary so that each CR LF arrives as it was written. A file that cannot be opened
  // reads as an empty text, which then fails the comparison with the expected CSV.
  static std::string ler(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }

  TempDir data_;
  ManualClock clock_;
};

TEST_F(RelatorioTest, TheClassAsText) {
  gravarTurmaDeExemplo(data_.path());
  // The whole text is compared, so the order of rows and the width of columns count too. Ana's
  // questions go by wrong answers plus time-outs: 4+1, 2+3, 3+0, 2+1 and 1+0, that is 5, 5, 3, 3
  // and 1. By wrong answers alone, the second would have to come after the third.
  EXPECT_EQ(relatorioEmTexto(relatorio()), kTextoDaTurma);
}

TEST_F(RelatorioTest, TheClassAsCsv) {
  gravarTurmaDeExemplo(data_.path());
  // The same class as in the text, but without its sentences: a player whose question history is
  // missing, damaged or free of errors simply has no "pergunta" rows, and the deleted player is
  // not mentioned.
  EXPECT_EQ(relatorioEmCsv(relatorio()), kCsvDaTurma);
}

TEST_F(RelatorioTest, TheProgramPrintsTheTextAndWritesTheCsv) {
  gravarTurmaDeExemplo(data_.path());
  auto csv = data_.path() / "turma.csv";
  // With a file name the CSV goes to the file and the text is still printed.
  Saida s = golvix(dir() + " --csv '" + csv.string() + "'");
  EXPECT_EQ(s.codigo, 0) << s.err;
  EXPECT_EQ(s.out, kTextoDaTurma);
  EXPECT_EQ(ler(csv), kCsvDaTurma);

  // A dash sends the CSV to the standard output, where it takes the place of the text; the two are
  // never mixed.
  s = golvix(dir() + " --csv -");
  EXPECT_EQ(s.codigo, 0) << s.err;
  EXPECT_EQ(s.out, kCsvDaTurma);
}

TEST_F(RelatorioTest, AnEmptyDataFolderHasNoPlayersAndIsLeftAsItIs) {
  // Beside the data folder and not in it, or the CSV itself would make the check for an empty
  // folder fail.
  auto csv = data_.path().parent_path() / (data_.path().filename().string() + ".csv");
  Saida s = golvix(dir() + " --csv '" + csv.string() + "'");
  EXPECT_EQ(s.codigo, 0) << s.err;
  EXPECT_EQ(s.out, kTextoVazio);
  // Without players the CSV still has its header line.
  EXPECT_EQ(ler(csv), crlf({kCabecalhoCsv}));
  std::filesystem::remove(csv);
  EXPECT_TRUE(std::filesystem::is_empty(data_.path())) << "the report made a database";

  // A folder that is not there is not made either.
  s = golvix("--data-dir '" + (data_.path() / "nada").string() + "'");
  EXPECT_EQ(s.codigo, 0) << s.err;
  EXPECT_EQ(s.out, kTextoVazio);
  EXPECT_FALSE(std::filesystem::exists(data_.path() / "nada"));
}

TEST_F(RelatorioTest, OnlyDeletedPlayersAreCountedAndNotShown) {
  Record caio = jogador("Caio");
  caio.set("apagado", true);
  // Two deleted records call for the plural, "apagados não aparecem"; the example class, with one,
  // has the singular.
  gravarJogadores(data_.path(), {caio, caio});
  EXPECT_EQ(relatorioEmTexto(relatorio()),
            "Golvix: relatório do professor\nNenhum jogador. 2 jogadores apagados não aparecem.\n");
}

TEST_F(RelatorioTest, DamagedRecordsAreSaidAndLeftWhereTheyAre) {
  // The store itself can be read; only the value in it is wrong, a text where the list of players
  // belongs.
  gravarRegistros(data_.path(), Value("não é uma lista"));
  Saida s = golvix(dir());
  // The message goes to the standard output like a report, so the exit code is what tells a caller
  // that there was none.
  EXPECT_EQ(s.codigo, 1);
  EXPECT_EQ(s.out,
            "Golvix: relatório do professor\n"
            "Os registros dos jogadores estão danificados e não podem ser lidos.\n");
  EXPECT_EQ(registrosGravados(data_.path()), Value("não é uma lista"))
      << "the game itself keeps them aside, not the report";
}

TEST_F(RelatorioTest, ACsvThatCannotBeWrittenFails) {
  gravarTurmaDeExemplo(data_.path());
  // The folder "no" does not exist and the program does not make it, so the file cannot be
  // created.
  Saida s = golvix(dir() + " --csv '" + (data_.path() / "no" / "such.csv").string() + "'");
  EXPECT_EQ(s.codigo, 1);
  EXPECT_NE(s.err.find("cannot write"), std::string::npos) << s.err;
  EXPECT_EQ(s.out, kTextoDaTurma) << "the text is printed all the same";
}

// Calls parseOptions directly, so a refused combination is checked by its exact message and
// without starting the program.
TEST(RelatorioFlags, TheReportTakesOnlyItsOwnFlagsAndTheDataFolder) {
  const BehaviourTable comportamentos = comportamentosDoJogo();
  const ProgramInfo programa = programaGolvix(comportamentos);
  struct Caso {
    std::vector<std::string> flags;
    std::string erro;  ///< "" when they are taken
  };
  // The flags may come in any order: --script is refused although it stands before --report, so
  // the two can only be compared once both are known. A --csv at the end has no value to take,
  // which is a different error from a --csv without --report.
  for (const Caso& c : std::vector<Caso>{
           {{"--report"}, ""},
           {{"--data-dir", "/x", "--report", "--csv", "a.csv", "--verbose"}, ""},
           {{"--csv", "a.csv"}, "--csv goes with --report"},
           {{"--report", "--csv"}, "--csv needs a value"},
           {{"--report", "--headless"}, "--report opens no window: --headless does not go with it"},
           {{"--script", "s.txt", "--report"},
            "--report opens no window: --script does not go with it"},
       }) {
    // New options for each case, so that a command set by one cannot be taken for the result of
    // the next.
    AppOptions o;
    std::string erro;
    bool ok = parseOptions(programa, c.flags, o, &erro);
    // The last flag names the case in a failure message, so no case may have an empty list of
    // flags.
    EXPECT_EQ(ok, c.erro.empty()) << c.flags.back();
    EXPECT_EQ(erro, c.erro);
    // The command is looked at only when the flags were taken; after a refusal nothing is expected
    // of the options.
    if (ok) {
      EXPECT_EQ(o.command, "report");
    }
  }
  EXPECT_NE(usageText(programa).find("golvix --report [--data-dir DIR] [--csv FILE]"),
            std::string::npos);
}

}  // namespace
}  // namespace golvix::test

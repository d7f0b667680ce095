// The player records when the data disk is in trouble, through the real shell:
// the game starts with the players on disk, goes on when a save cannot be
// made, says so in its log, and saves everything once the disk is good again.

#include <gtest/gtest.h>

#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/Log.h"
#include "records/RegistroAluno.h"
#include "shell/Shell.h"
#include "tests/store/FaultVfs.h"
#include "tests/support/Jogadores.h"
#include "tests/support/ScratchDisk.h"
#include "tests/support/ShellFixture.h"

namespace golvix::test {
namespace {

using namespace platform;
using platform::test::FaultVfs;

std::vector<std::string> gLog;

void keepLog(LogLevel level, std::string_view line) {
  if (level >= LogLevel::Warn) gLog.emplace_back(line);
}

bool logged(std::string_view about) {
  for (const auto& line : gLog)
    if (line.find(about) != std::string::npos) return true;
  return false;
}

std::vector<std::string> names(const List& pontuacao) {
  std::vector<std::string> out;
  for (std::size_t i = 1; i < pontuacao.size(); ++i)
    out.push_back(pontuacao[i].asRecord().get("nomeAluno").asText());
  return out;
}

enum class Disk { Real, Seam };

void PrintTo(Disk d, std::ostream* out) {
  *out << (d == Disk::Real ? "a real tmpfs" : "the seam");
}

class RecordsOnATroubledDiskTest : public ShellTest {
 protected:
  void SetUp() override {
    gLog.clear();
    setLogSink(&keepLog);
    const std::filesystem::path base = dataDir_;
    disk_.emplace(base / "disco", 256 * 1024);
    dataDir_ = base / "disco" / "golvix";
  }
  void TearDown() override {
    // The game goes before its disk.
    shell_ = nullptr;
    game_.reset();
    vfs_.reset();
    disk_.reset();
    setLogSink(nullptr);
  }

  void registrar(const std::string& nome) {
    Shell& s = shell();
    s.nomeDigitado = nome;
    s.emailDigitado = nome + "@escola.br";
    s.numeroDigitado = "00001";
    s.gravaUsuario_novo();
  }

  std::optional<ScratchDisk> disk_;
  std::optional<FaultVfs> vfs_;
};

class FullDiskAtStartGameTest : public RecordsOnATroubledDiskTest,
                                public ::testing::WithParamInterface<Disk> {};

// As a new user met it: a full 256 KiB data disk at start, then space freed, two
// players registered, the game left. Before, the stored players were missing
// for the whole run and both new players were lost at exit.
TEST_P(FullDiskAtStartGameTest, ThePlayersOnDiskAreListedAndNewOnesAreKept) {
  if (GetParam() == Disk::Real && !disk_->mounted())
    GTEST_SKIP() << "no disk of its own: " << disk_->whyNot();
  gravarJogadores(dataDir_, {jogador("Ana"), jogador("Bruno")});
  if (GetParam() == Disk::Real)
    disk_->fill();
  else
    vfs_.emplace().fillDisk();

  Shell& s = startShell();
  EXPECT_EQ(names(s.pontuacao), (std::vector<std::string>{"Ana", "Bruno"}));
  EXPECT_TRUE(logged("every save tries again"));
  registrar("Caio");
  EXPECT_TRUE(logged("could not be written")) << "the disk is still full";

  if (GetParam() == Disk::Real)
    disk_->freeSpace();
  else
    vfs_.reset();
  registrar("Duda");
  registrar("Edu");
  restart();
  EXPECT_EQ(names(shell().pontuacao),
            (std::vector<std::string>{"Ana", "Bruno", "Caio", "Duda", "Edu"}));
}

INSTANTIATE_TEST_SUITE_P(Disks, FullDiskAtStartGameTest, ::testing::Values(Disk::Real, Disk::Seam),
                         [](const auto& info) {
                           return std::string(info.param == Disk::Real ? "RealTmpfs" : "Seam");
                         });

TEST_F(RecordsOnATroubledDiskTest, AReadOnlyDataDirectoryIsReadAndSavedToOnceWritable) {
  if (!disk_->readOnlyBinds()) GTEST_SKIP() << "root, and no disk of its own to remount";
  gravarJogadores(dataDir_, {jogador("Ana"), jogador("Bruno")});
  ASSERT_TRUE(disk_->setReadOnly(true));
  Shell& s = startShell();
  EXPECT_EQ(names(s.pontuacao), (std::vector<std::string>{"Ana", "Bruno"}));
  registrar("Caio");
  EXPECT_EQ(s.linha, 3u);
  EXPECT_TRUE(logged("could not be written"));
  // A part button reloads the records: the player not saved is still there.
  s.nomeDigitado = "Caio";
  s.recebeValor();
  EXPECT_EQ(names(s.pontuacao), (std::vector<std::string>{"Ana", "Bruno", "Caio"}));

  ASSERT_TRUE(disk_->setReadOnly(false));
  registrar("Duda");
  restart();
  EXPECT_EQ(names(shell().pontuacao), (std::vector<std::string>{"Ana", "Bruno", "Caio", "Duda"}));
}

TEST_F(RecordsOnATroubledDiskTest, ADataDirectoryThatIsAFileDoesNotStopTheGame) {
  std::filesystem::create_directories(dataDir_.parent_path());
  std::ofstream(dataDir_) << "não é uma pasta";
  Shell& s = startShell();
  EXPECT_EQ(s.pontuacao, listaInicial());
  EXPECT_TRUE(logged("no usable data directory"));
  registrar("Ana");
  EXPECT_EQ(names(s.pontuacao), std::vector<std::string>{"Ana"});
  EXPECT_TRUE(logged("could not be written"));

  std::filesystem::remove(dataDir_);
  registrar("Bruno");
  restart();
  EXPECT_EQ(names(shell().pontuacao), (std::vector<std::string>{"Ana", "Bruno"}));
}

}  // namespace
}  // namespace golvix::test

// The store on a disk in trouble: full at start, read-only, a log that grows,
// and a damaged database moved aside by a process that is killed halfway.
// Where this process may mount, the disk is a real tmpfs; the seam (a VFS that
// fails as a full disk does) runs everywhere.

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <optional>
#include <random>
#include <string>
#include <vector>

#include "platform/store/LocalStore.h"
#include "tests/store/FaultVfs.h"
#include "tests/store/StoreFixture.h"
#include "tests/support/ScratchDisk.h"

namespace platform::test {
namespace {
namespace fs = std::filesystem;
using golvix::test::ScratchDisk;

Record players(int count, int points = 0) {
  List list;
  for (int k = 0; k < count; ++k)
    list.push_back(Record{{"nomeAluno", "Jogador " + std::to_string(k)},
                          {"emailAluno", std::string(40, 'e')},
                          {"pontosGanho1", points + k}});
  return Record{{"pontuacao", list}};
}

enum class Disk { Real, Seam };

void PrintTo(Disk d, std::ostream* out) {
  *out << (d == Disk::Real ? "a real tmpfs" : "the seam");
}

std::string diskName(const ::testing::TestParamInfo<Disk>& info) {
  return info.param == Disk::Real ? "RealTmpfs" : "Seam";
}

class TroubledDiskTest : public LocalStoreTest {
 protected:
  void mountDisk(std::size_t bytes, bool needMount) {
    disk_.emplace(root_ / "disco", bytes);
    if (needMount && !disk_->mounted()) GTEST_SKIP() << "no disk of its own: " << disk_->whyNot();
    dataDir_ = root_ / "disco" / "golvix";
  }
  void TearDown() override {
    vfs_.reset();
    disk_.reset();
    LocalStoreTest::TearDown();
  }
  std::optional<ScratchDisk> disk_;
  std::optional<FaultVfs> vfs_;
};

class FullDiskAtStartTest : public TroubledDiskTest, public ::testing::WithParamInterface<Disk> {
 protected:
  void SetUp() override {
    LocalStoreTest::SetUp();
    mountDisk(256 * 1024, GetParam() == Disk::Real);
  }
  void fill() {
    if (GetParam() == Disk::Real)
      disk_->fill();
    else
      vfs_.emplace().fillDisk();
  }
  void freeSpace() {
    if (GetParam() == Disk::Real)
      disk_->freeSpace();
    else
      vfs_.reset();
  }
};

// As a new user met it: the data disk full at start, then space freed, two
// players registered, the game left. Before, the stored players vanished for
// the run and both new ones were lost at exit.
TEST_P(FullDiskAtStartTest, StillReadsWhatIsStoredAndSavesOnceThereIsSpace) {
  const Record before = players(3);
  storeNow("quimbo_futebol_zon", before);
  storeNow("recorde_Jogador 0", Record{{"recorde", 212}});
  fill();
  {
    auto store = open();
    EXPECT_TRUE(warned("every save tries again")) << warnings();
    NamedStore& s = store->store("quimbo_futebol_zon");
    EXPECT_EQ(s.values(), before) << "the players on disk are listed";
    EXPECT_EQ(store->store("recorde_Jogador 0").get("recorde"), Value(212));
    s.set("pontuacao", players(4).get("pontuacao"));
    loggedWarnings().clear();
    EXPECT_FALSE(s.flush()) << "the disk is still full";
    EXPECT_TRUE(warned("not saved")) << warnings();

    freeSpace();
    s.set("pontuacao", players(4).get("pontuacao"));
    EXPECT_TRUE(s.flush()) << warnings();
    s.set("pontuacao", players(5).get("pontuacao"));
    EXPECT_TRUE(s.flush()) << warnings();
  }
  EXPECT_EQ(storedNow("quimbo_futebol_zon"), players(5));
  EXPECT_EQ(storedNow("recorde_Jogador 0"), (Record{{"recorde", 212}}));
  EXPECT_TRUE(quarantined("quimbo_futebol_zon").empty());
}

INSTANTIATE_TEST_SUITE_P(Disks, FullDiskAtStartTest, ::testing::Values(Disk::Real, Disk::Seam),
                         diskName);

// Saves into a stored database and dies before the save is folded into the
// database file (a reader holds it off), leaving the save in the log beside the
// database, with the log's index, as a game killed at that moment does.
void saveAndDie(const fs::path& dataDir, const Record& content) {
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    ManualClock clock;
    RawDb reader(dataDir / "golvix.sqlite3");
    reader.exec("BEGIN");
    reader.query("SELECT count(*) FROM entry");
    auto store = LocalStore::open(dataDir, clock, "golvix.sqlite3");
    NamedStore& s = store->store("quimbo_futebol_zon");
    for (const auto& [key, value] : content) s.set(key, value);
    if (!s.flush()) _exit(1);
    kill(getpid(), SIGKILL);
  }
  int status = 0;
  waitpid(child, &status, 0);
  ASSERT_TRUE(WIFSIGNALED(status));
}

struct ReadOnlyCase {
  const char* label;
  bool killed;     // the last run was killed: its log is still there
  bool withIndex;  // the log's shared-memory index is there too
};

void PrintTo(const ReadOnlyCase& c, std::ostream* out) {
  *out << c.label;
}

class ReadOnlyDirectoryTest : public TroubledDiskTest,
                              public ::testing::WithParamInterface<ReadOnlyCase> {
 protected:
  void SetUp() override {
    LocalStoreTest::SetUp();
    mountDisk(4 << 20, false);
    if (!disk_->readOnlyBinds()) GTEST_SKIP() << "root, and no disk of its own to remount";
  }
};

TEST_P(ReadOnlyDirectoryTest, ReadsWhatIsStoredAndSavesOnceWritable) {
  const Record before = players(3), after = players(4);
  storeNow("quimbo_futebol_zon", players(1));
  if (GetParam().killed) {
    saveAndDie(dataDir_, before);
    ASSERT_GT(fs::file_size(databaseFile().string() + "-wal"), 0u);
  } else {
    storeNow("quimbo_futebol_zon", before);
  }
  if (!GetParam().withIndex) fs::remove(databaseFile().string() + "-shm");
  ASSERT_TRUE(disk_->setReadOnly(true));
  const bool logUnreadable = GetParam().killed && !GetParam().withIndex;
  {
    auto store = open();
    NamedStore& s = store->store("quimbo_futebol_zon");
    if (logUnreadable) {
      // Nothing can open the log without its index in a folder that cannot be
      // written: what the database file holds is read, and the log is kept.
      EXPECT_EQ(s.values(), players(1));
      EXPECT_TRUE(warned("without its write-ahead log")) << warnings();
    } else {
      EXPECT_EQ(s.values(), before);
    }
    for (const auto& [key, value] : after) s.set(key, value);
    loggedWarnings().clear();
    EXPECT_FALSE(s.flush());
    EXPECT_TRUE(warned("not saved")) << warnings();
    ASSERT_TRUE(disk_->setReadOnly(false));
    EXPECT_TRUE(s.flush()) << warnings();
  }
  EXPECT_EQ(storedNow("quimbo_futebol_zon"), after);
  // The log's content was not what the run read: it is kept, not overwritten.
  EXPECT_EQ(quarantined("quimbo_futebol_zon").size(), logUnreadable ? 1u : 0u);
}

INSTANTIATE_TEST_SUITE_P(Cases, ReadOnlyDirectoryTest,
                         ::testing::Values(ReadOnlyCase{"ClosedCleanly", false, false},
                                           ReadOnlyCase{"KilledWithItsLog", true, true},
                                           ReadOnlyCase{"KilledLogWithoutIndex", true, false}),
                         [](const auto& info) { return std::string(info.param.label); });

// Each save folds the log into the database and empties it: the log never holds
// more than the save in progress.
TEST_F(LocalStoreTest, TheLogIsEmptiedAfterEverySave) {
  auto store = open();
  NamedStore& s = store->store("quimbo_futebol_zon");
  const fs::path log = databaseFile().string() + "-wal";
  for (int save = 0; save < 30; ++save) {
    s.set("pontuacao", players(200, save).get("pontuacao"));
    ASSERT_TRUE(s.flush());
    EXPECT_EQ(fs::file_size(log), 0u) << "save " << save;
  }
  // A reader in the way: the save goes on, and the log is emptied later.
  {
    RawDb reader(databaseFile());
    reader.exec("BEGIN");
    ASSERT_FALSE(reader.query("SELECT count(*) FROM entry").empty());
    s.set("pontuacao", players(200, 99).get("pontuacao"));
    ASSERT_TRUE(s.flush());
    EXPECT_GT(fs::file_size(log), 0u);
    reader.exec("COMMIT");
  }
  s.set("pontuacao", players(200, 100).get("pontuacao"));
  ASSERT_TRUE(s.flush());
  EXPECT_EQ(fs::file_size(log), 0u);
  EXPECT_EQ(storedNow("quimbo_futebol_zon"), players(200, 100));
}

// Before, the log grew by a whole copy of the list at each save and a nearly full
// disk failed after about 25 times the data.
TEST_F(TroubledDiskTest, ANearlyFullDiskTakesSaveAfterSave) {
  mountDisk(512 * 1024, true);
  if (IsSkipped()) return;
  auto store = open();
  NamedStore& s = store->store("quimbo_futebol_zon");
  // About 60 KiB a copy: the database and one copy in the log fit, three do not.
  for (int save = 0; save < 100; ++save) {
    s.set("pontuacao", players(600, save).get("pontuacao"));
    ASSERT_TRUE(s.flush()) << "save " << save << ": " << warnings();
  }
  EXPECT_EQ(storedNow("quimbo_futebol_zon"), players(600, 99));
}

// The damaged database (garbage) and a log of its own, as the kill found them.
struct DamagedFiles {
  std::string database, log, index;
};

DamagedFiles damageIn(const fs::path& dataDir) {
  std::mt19937 random(7);
  auto garbage = [&](std::size_t n) {
    std::string bytes(n, '\0');
    for (char& c : bytes) c = static_cast<char>(random());
    return bytes;
  };
  fs::create_directories(dataDir);
  DamagedFiles d{garbage(9000), garbage(4000), garbage(32768)};
  writeFile(dataDir / "golvix.sqlite3", d.database);
  writeFile(dataDir / "golvix.sqlite3-wal", d.log);
  writeFile(dataDir / "golvix.sqlite3-shm", d.index);
  return d;
}

int gStopAt = 0;
int gStep = 0;

int stopAtStep(std::string_view) {
  if (++gStep == gStopAt) _exit(0);
  return 0;
}

// A kill at each of the move's steps in turn: the next start finishes the move,
// and every damaged file ends in the one folder, with its log, none beside the
// live name where the new database would throw it away.
TEST_F(LocalStoreTest, AKillAtAnyStepOfMovingADamagedDatabaseAsideLosesNothing) {
  int steps = 0;
  for (int stopAt = 1;; ++stopAt) {
    std::error_code ec;
    fs::remove_all(dataDir_, ec);
    const DamagedFiles damaged = damageIn(dataDir_);
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      gStopAt = stopAt;
      LocalStore::setFileStepHookForTesting(stopAtStep);
      open();
      _exit(1);  // it went through without reaching that step
    }
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    const bool stopped = WEXITSTATUS(status) == 0;

    loggedWarnings().clear();
    {
      auto store = open();
      store->store("s").set("gols", stopAt);
      EXPECT_TRUE(store->store("s").flush()) << "stopped at step " << stopAt;
    }
    EXPECT_EQ(storedNow("s"), (Record{{"gols", stopAt}})) << "stopped at step " << stopAt;
    const fs::path kept = asideFolder() / "golvix.sqlite3";
    EXPECT_EQ(readFile(kept), damaged.database) << "stopped at step " << stopAt;
    EXPECT_EQ(readFile(kept.string() + "-wal"), damaged.log) << "stopped at step " << stopAt;
    EXPECT_FALSE(fs::exists(dataDir_ / "golvix.sqlite3.moving-aside"));
    // Once the folder has its dated name there is nothing left to finish.
    EXPECT_EQ(warned("cut short"), stopped && stopAt >= 2 && stopAt <= 6) << warnings();
    if (!stopped) {
      steps = stopAt - 1;
      break;
    }
  }
  // create the folder, move the log, its index and the database, sync, name, sync
  EXPECT_EQ(steps, 7);
}

// What a kill during the old way of moving aside left behind: the log beside the
// live name with no database. Opening would throw the newest saves away.
TEST_F(LocalStoreTest, ALogWithoutItsDatabaseIsKeptAside) {
  storeNow("quimbo_futebol_zon", players(1));
  saveAndDie(dataDir_, players(2));
  const std::string log = readFile(databaseFile().string() + "-wal");
  ASSERT_FALSE(log.empty());
  fs::rename(databaseFile(), root_ / "levado");
  {
    auto store = open();
    EXPECT_TRUE(warned("without its database")) << warnings();
    EXPECT_TRUE(store->store("quimbo_futebol_zon").values().empty());
  }
  EXPECT_EQ(readFile(asideFolder() / "golvix.sqlite3-wal"), log);
}

}  // namespace
}  // namespace platform::test

// Write failures at every step of a save. A first run counts the calls that put
// something on disk while the game starts and saves a new player (SQLite's
// opens, writes, syncs, truncations, shared-memory growth and deletions, and the
// store's own steps: creating the data directory, syncing it); then each call in
// turn fails with ENOSPC, EIO and EACCES, once or for good. Whatever fails, a
// save that reports success is on disk, what was stored before is never lost,
// a failed save is logged, and once the disk is good again the next save writes.

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "platform/core/Clock.h"
#include "platform/store/LocalStore.h"
#include "platform/store/ValueJson.h"
#include "records/ArquivoRegistros.h"
#include "records/RegistroAluno.h"
#include "tests/store/FaultVfs.h"
#include "tests/store/StoreFixture.h"

namespace platform::test {
namespace {
namespace fs = std::filesystem;

Record jogador(const std::string& nome) {
  Record r = golvix::novoRegistroAluno();
  r.set("nomeAluno", nome);
  r.set("emailAluno", "jogador@escola.br");
  r.set("numeroAluno", "00042");
  return r;
}

List comJogadores(std::initializer_list<const char*> nomes) {
  List l = golvix::listaInicial();
  for (const char* n : nomes) l.push_back(jogador(n));
  return l;
}

// The stored records as they are on disk, read by a connection that repairs and
// creates nothing; no value when nothing is stored.
Value onDisk(const fs::path& dataDir, const char* table = "entry") {
  Value out;
  const fs::path file = dataDir / "golvix.sqlite3";
  if (!fs::exists(file)) return out;
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
    std::string sql = std::string("SELECT value FROM ") + table +
                      " WHERE store = CAST('quimbo_futebol_zon' AS BLOB) AND "
                      "key = CAST('pontuacao' AS BLOB)" +
                      (std::string(table) == "quarantine" ? " ORDER BY id DESC LIMIT 1" : "");
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &stmt, nullptr) == SQLITE_OK &&
        sqlite3_step(stmt) == SQLITE_ROW) {
      auto text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
      if (auto v = decodeValue(std::string_view(text, sqlite3_column_bytes(stmt, 0)))) out = *v;
    }
    sqlite3_finalize(stmt);
  }
  sqlite3_close(db);
  return out;
}

// The players of a stored list, enough to tell one outcome from another.
std::string players(const Value& v) {
  if (!v.isList()) return v.isNone() ? "nothing" : encodeValue(v);
  std::string out = "[";
  for (const Value& r : v.asList()) out += r.asRecord().get("nomeAluno").asText() + ",";
  return out + "]";
}

struct Scenario {
  const char* label;
  bool stored;  // records stored before (Ana, Bruno), or a first start
};

void PrintTo(const Scenario& s, std::ostream* out) {
  *out << s.label;
}

struct Outcome {
  int cases = 0;
  int failedSaves = 0;
  int leftPrevious = 0;
  int leftNew = 0;
};

class FaultMatrixTest : public LocalStoreTest, public ::testing::WithParamInterface<Scenario> {
 protected:
  void SetUp() override {
    LocalStoreTest::SetUp();
    template_ = root_ / "modelo";
    if (GetParam().stored) {
      ManualClock clock;
      auto store = LocalStore::open(template_, clock, "golvix.sqlite3");
      ASSERT_TRUE(golvix::gravarRegistros(*store, before_));
    }
  }

  // The game starts on a copy of what was stored, a new player registers, and
  // the save is made; then the disk is good again and the game saves once more.
  struct Run {
    bool saved = false, savedAgain = false;
    List list;
    Value afterSave, afterAgain, afterExit, quarantined;
    std::string log;
  };
  Run play(FaultVfs& vfs, const fs::path& dataDir) {
    Run run;
    std::error_code ec;
    if (GetParam().stored) fs::copy(template_, dataDir, fs::copy_options::recursive, ec);
    loggedWarnings().clear();
    {
      auto store = LocalStore::open(dataDir, clock_, "golvix.sqlite3");
      run.list = golvix::listaInicial();
      golvix::lerRegistros(*store, run.list);
      run.list.push_back(jogador("Caio"));
      run.saved = golvix::gravarRegistros(*store, run.list);
      vfs.clear();
      run.afterSave = onDisk(dataDir);
      run.log = warnings();
      run.savedAgain = golvix::gravarRegistros(*store, run.list);
      run.afterAgain = onDisk(dataDir);
    }
    run.afterExit = onDisk(dataDir);
    if (fs::exists(dataDir / "golvix.sqlite3")) run.quarantined = onDisk(dataDir, "quarantine");
    return run;
  }

  fs::path template_;
  const List before_ = comJogadores({"Ana", "Bruno"});
};

TEST_P(FaultMatrixTest, NoSaveClaimsWhatDidNotHappenAndNothingStoredIsLost) {
  std::vector<FaultVfs::Call> steps;
  {
    FaultVfs vfs;
    std::error_code ec;
    fs::path dir = root_ / "contagem";
    if (GetParam().stored) fs::copy(template_, dir, fs::copy_options::recursive, ec);
    auto store = LocalStore::open(dir, clock_, "golvix.sqlite3");
    List l = golvix::listaInicial();
    golvix::lerRegistros(*store, l);
    l.push_back(jogador("Caio"));
    ASSERT_TRUE(golvix::gravarRegistros(*store, l));
    steps = vfs.calls();
  }
  ASSERT_GT(steps.size(), 5u);

  const List expected =
      GetParam().stored ? comJogadores({"Ana", "Bruno", "Caio"}) : comJogadores({"Caio"});
  const Value previous = GetParam().stored ? Value(before_) : Value();
  std::map<std::string, Outcome> byStep;
  int n = 0;
  for (std::size_t k = 0; k < steps.size(); ++k) {
    for (int err : {ENOSPC, EIO, EACCES}) {
      for (bool sticky : {false, true}) {
        const fs::path dir = root_ / ("caso" + std::to_string(n++));
        FaultVfs vfs;
        vfs.failAt(k, err, sticky);
        Run run = play(vfs, dir);
        const std::string what = std::string(FaultVfs::name(steps[k].op)) + " " + steps[k].target +
                                 " #" + std::to_string(k) + " " + std::strerror(err) +
                                 (sticky ? " for good" : " once");
        Outcome& o = byStep[FaultVfs::name(steps[k].op)];
        ++o.cases;
        if (run.saved) {
          EXPECT_TRUE(run.afterSave == Value(run.list))
              << what << ": reported saved, not on disk: " << players(run.afterSave);
        } else {
          ++o.failedSaves;
          EXPECT_TRUE(run.afterSave == previous || run.afterSave == Value(run.list))
              << what
              << ": neither the previous content nor the new one: " << players(run.afterSave);
          EXPECT_NE(run.log.find("could not be written"), std::string::npos)
              << what << ": a failed save not logged\n"
              << run.log;
        }
        (run.afterSave == Value(run.list) ? o.leftNew : o.leftPrevious)++;
        EXPECT_TRUE(run.savedAgain) << what << ": the next save did not write";
        EXPECT_TRUE(run.afterAgain == Value(run.list)) << what << ": " << players(run.afterAgain);
        EXPECT_TRUE(run.afterExit == Value(run.list)) << what << ": " << players(run.afterExit);
        // What was stored is in the list (read at start) or kept aside.
        if (GetParam().stored && !(run.list == expected)) {
          EXPECT_TRUE(run.quarantined == previous)
              << what << ": the stored players are lost: " << players(run.quarantined);
        }
        std::error_code ec;
        fs::remove_all(dir, ec);
      }
    }
  }
  std::printf("fault matrix, %s: %zu steps x 3 errors x once/for good = %d faults\n",
              GetParam().label, steps.size(), n);
  std::string sequence;
  for (const auto& step : steps)
    sequence += std::string(FaultVfs::name(step.op)) + " " + step.target + "; ";
  std::printf("  steps: %s\n", sequence.c_str());
  for (const auto& [step, o] : byStep)
    std::printf(
        "  %-20s %4d faults: save reported failed %4d; on disk after it: previous %4d, "
        "new %4d; the next save wrote every time\n",
        step.c_str(), o.cases, o.failedSaves, o.leftPrevious, o.leftNew);
}

INSTANTIATE_TEST_SUITE_P(Saves, FaultMatrixTest,
                         ::testing::Values(Scenario{"OverStoredRecords", true},
                                           Scenario{"FirstStart", false}),
                         [](const auto& info) { return std::string(info.param.label); });

}  // namespace
}  // namespace platform::test

/*
 * Exercises a key/value store kept in a SQLite database: content is written through one opened
 * store and read back through a new one or by raw SQL. The usual path is to seed a named store,
 * change or damage the database behind its back, open again, and check both the values in memory
 * and those on disk. Changes made with set and erase stay in memory until flush, whose result
 * tells whether they were written. Parameterised suites repeat one scenario over spoiled database
 * files, undecodable values and unusable folders.
 */
#include "platform/store/LocalStore.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "platform/core/Clock.h"
#include "tests/store/StoreFixture.h"

namespace platform::test {
namespace {
namespace fs = std::filesystem;
using namespace std::string_literals;

// Keys run from "zzz" first to "aaa" last, so a store that handed them back sorted would fail the
// order-sensitive comparison. The s suffix matters on the texts with a nul: "a\0b"s has three
// characters, while a plain literal read as a C string would end after "a". 5e-324 is the smallest
// positive double, and 4294967296 is the first whole number that no longer fits in 32 unsigned
// bits.
Record everyKind() {
  Record nested{{"zebra", 1}, {"abelha", Record{{"y", List{true, NoValue{}}}, {"b", ""}}}};
  return Record{
      {"zzz", "primeiro"},
      {"sem valor", NoValue{}},
      {"vazio", ""},
      {"", "chave vazia"},
      {"sim", true},
      {"nao", false},
      {"zero", 0},
      {"tres e meio", 3.5},
      {"decimo", 0.1},
      {"menos decimo", -0.1},
      {"minusculo", 5e-324},
      {"enorme", 1e300},
      {"2^32", 4294967296LL},
      {"2^32-1", 4294967295LL},
      {"-(2^32+1)", -4294967297LL},
      {"int64 max", std::numeric_limits<std::int64_t>::max()},
      {"int64 min", std::numeric_limits<std::int64_t>::min()},
      {"texto", "Ação ⚽ \"aspas\" \\ / \n\t fim"},
      {"com nulo", "a\0b"s},
      {"chave\0nula"s, 7},
      {"lista", List{1, "dois", 3.5, NoValue{}, List{}, Record{}, List{List{2}}}},
      {"registro", nested},
      {"lista vazia", List{}},
      {"registro vazio", Record{}},
      {"aaa", "ultimo"},
  };
}

TEST_F(LocalStoreTest, EveryKindOfValueComesBackExactlyOnTheNextRun) {
  const Record sample = everyKind();
  {
    // The block ends this store before the second open, so the values checked afterwards come from
    // the database and not from memory.
    auto store = open();
    NamedStore& s = store->store("quimbo_futebol_zon");
    for (const auto& [key, value] : sample) s.set(key, value);
    EXPECT_EQ(&store->store("quimbo_futebol_zon"), &s) << "a store is read once per run";
    ASSERT_TRUE(s.flush());
  }
  auto store = open();
  const NamedStore& s = store->store("quimbo_futebol_zon");
  // Record equality compares kinds, values and key order, nested records included.
  EXPECT_EQ(s.values(), sample);
  // A key holding no value still counts as present, and empty text must stay text and not turn
  // into no value.
  EXPECT_TRUE(s.contains("sem valor"));
  EXPECT_TRUE(s.get("sem valor").isNone());
  EXPECT_TRUE(s.get("vazio").isText());
  EXPECT_FALSE(s.contains("ausente"));
  EXPECT_TRUE(s.get("tres e meio").isDouble());
  EXPECT_TRUE(s.get("2^32").isInt());
  EXPECT_TRUE(loggedWarnings().empty()) << warnings();
}

// Whoever reads the stored layout finds a whole number stored as one, however it
// was computed (the phase end computes its points as reals).
TEST_F(LocalStoreTest, WholeNumbersAreStoredAsWholeNumbersWhateverTheirType) {
  // Up to 2^53 each whole number has an exact double; above it neighbouring doubles are 2 or more
  // apart. The table pins that boundary: 2^53 itself is stored as an integer, while 2^53 + 2 keeps
  // its ".0" and comes back as a real.
  const double two53 = 9007199254740992.0;
  struct Case {
    const char* key;
    Value given;
    const char* text;  // as stored
    Value back;
  };
  // Minus zero loses its sign and returns as the integer 0. 2.9999999999999996 is the double just
  // below 3, so any rounding before the whole-number test would show up here. The list case checks
  // that the rule also reaches values inside a list.
  const Case cases[] = {
      {"real dois", 2.0, "2", 2},
      {"real oitenta e seis", 86.0, "86", 86},
      {"real zero", 0.0, "0", 0},
      {"real menos zero", -0.0, "0", 0},
      {"real negativo", -7.0, "-7", -7},
      {"real 2^53", two53, "9007199254740992", 9007199254740992LL},
      {"real -2^53", -two53, "-9007199254740992", -9007199254740992LL},
      {"real 2^53 + 2", two53 + 2, "9007199254740994.0", two53 + 2},
      {"real 1e300", 1e300, "1e+300", 1e300},
      {"real meio", 0.5, "0.5", 0.5},
      {"real quase tres", 2.9999999999999996, "2.9999999999999996", 2.9999999999999996},
      {"inteiro", 3, "3", 3},
      {"em lista", List{1.0, 2.5}, "[1,2.5]", List{1, 2.5}},
  };
  {
    auto store = open();
    NamedStore& s = store->store("s");
    for (const Case& c : cases) s.set(c.key, c.given);
    ASSERT_TRUE(s.flush());
  }
  Record back = storedNow("s");
  for (const Case& c : cases) {
    // The text shows the form written to disk, and the reloaded value shows the kind it decodes
    // to; for 86.0 that is "86" and the integer 86.
    EXPECT_EQ(storedText("s", c.key), c.text) << c.key;
    EXPECT_EQ(back.get(c.key), c.back) << c.key;
  }
}

// Earlier versions wrote whole reals as "2.0"; they keep loading, as the whole
// numbers they are, and are stored as such by the next flush.
TEST_F(LocalStoreTest, WholeRealsOfEarlierVersionsReadAsWholeNumbers) {
  // The row has to exist first, because the UPDATE below changes only rows already there, and an
  // UPDATE that matches nothing is no error in SQL.
  storeNow("quimbo_futebol_zon", Record{{"pontuacao", 0}});
  const std::string earlier =
      R"([{"apagado":false,"fase3":2.0,"pontosGanho3":86.0,"estrela3":3.0,"tempoFase3":"00:37:5"}])";
  // The key is cast to a blob because SQLite never treats a text and a blob as equal, even with
  // the same bytes; without the cast the row would not be found.
  RawDb(databaseFile())
      .exec("UPDATE entry SET value = '" + earlier + "' WHERE key = CAST('pontuacao' AS BLOB)");
  auto store = open();
  NamedStore& s = store->store("quimbo_futebol_zon");
  const Record& r = s.get("pontuacao").asList().at(0).asRecord();
  EXPECT_EQ(r.get("fase3"), Value(2));
  EXPECT_EQ(r.get("pontosGanho3"), Value(86));
  EXPECT_EQ(r.get("estrela3"), Value(3));
  EXPECT_EQ(r.get("tempoFase3"), Value("00:37:5"));
  // Nothing was set since loading, yet this flush must still rewrite the stored text, turning 2.0
  // into 2 and 86.0 into 86.
  ASSERT_TRUE(s.flush());
  EXPECT_EQ(
      storedText("quimbo_futebol_zon", "pontuacao"),
      R"([{"apagado":false,"fase3":2,"pontosGanho3":86,"estrela3":3,"tempoFase3":"00:37:5"}])");
}

// Covers one key of each fate: "a" is overwritten, "b" erased, "c" untouched and "d" added. The
// comparison respects key order, so an overwritten key has to keep its place and a new one has to
// go to the end.
TEST_F(LocalStoreTest, FlushReplacesTheWholeStoredContent) {
  storeNow("s", Record{{"a", 1}, {"b", 2}, {"c", 3}});
  {
    auto store = open();
    NamedStore& s = store->store("s");
    EXPECT_TRUE(s.erase("b"));
    s.set("a", "um");
    s.set("d", 4);
    ASSERT_TRUE(s.flush());
  }
  EXPECT_EQ(storedNow("s"), (Record{{"a", "um"}, {"c", 3}, {"d", 4}}));

  // Emptied and flushed reads back empty, not as the old content.
  {
    auto store = open();
    NamedStore& s = store->store("s");
    for (const char* key : {"a", "c", "d"}) s.erase(key);
    ASSERT_TRUE(s.flush());
  }
  EXPECT_TRUE(storedNow("s").empty());
}

// A flush must not fail because of one value it can't represent. The lone Latin-1 byte E3 is not
// valid UTF-8 and becomes the replacement character, bytes EF BF BD, in keys of nested records as
// well as in text. Infinity and NaN become no value, with a warning, but their keys remain.
TEST_F(LocalStoreTest, UnwritableTextAndRealsAreMendedNotRefused) {
  {
    auto store = open();
    NamedStore& s = store->store("s");
    s.set("latin1", "Jo\xe3o");
    s.set("registro", Record{{"chave \xff", "ok"}});
    s.set("infinito", std::numeric_limits<double>::infinity());
    s.set("nan", std::nan(""));
    ASSERT_TRUE(s.flush());
  }
  EXPECT_TRUE(warned("not finite"));
  Record back = storedNow("s");
  EXPECT_EQ(back.get("latin1"), Value("Jo\xEF\xBF\xBDo"));
  EXPECT_EQ(back.get("registro"), Value(Record{{"chave \xEF\xBF\xBD", "ok"}}));
  EXPECT_TRUE(back.contains("infinito"));
  EXPECT_TRUE(back.get("infinito").isNone());
  EXPECT_TRUE(back.get("nan").isNone());
}

TEST_F(LocalStoreTest, AnyNameIsItsOwnStoreAndNeverAFile) {
  const std::vector<std::string> names = {
      "../x",
      "a/b",
      "a",
      "A",
      "..",
      (root_ / "fora").string(),
      "recorde_ção ..",
      "recorde_c\u0327a\u0303o ..",  // the same name decomposed: other bytes, other store
      "recorde_\"aspas\" 'simples' `crase`",
      "'; DROP TABLE entry; --",
      "",
      "a\0b"s,
      "a\\b",
      "CON",
      std::string(300, 'x')};
  {
    auto store = open();
    // All names are written before any is read back, so two names folded into one store would show
    // the later content: if "A" shared a store with "a", the latter would report ordem 3 where 2
    // is expected.
    for (std::size_t i = 0; i < names.size(); ++i) {
      NamedStore& s = store->store(names[i]);
      s.set("nome", names[i]);
      s.set("ordem", static_cast<int>(i));
      ASSERT_TRUE(s.flush()) << i;
    }
  }
  auto store = open();
  for (std::size_t i = 0; i < names.size(); ++i) {
    const NamedStore& s = store->store(names[i]);
    EXPECT_EQ(s.name(), names[i]);
    EXPECT_EQ(s.values(), (Record{{"nome", names[i]}, {"ordem", static_cast<int>(i)}})) << i;
  }
  EXPECT_FALSE(fs::exists(root_ / "fora"));
  // Apart from the data folder itself, each entry under the root must sit directly in that folder.
  // The rfind from position 0 is a starts-with test, so the companion files SQLite names by adding
  // a suffix to the database's name also pass.
  for (const auto& entry : fs::recursive_directory_iterator(root_)) {
    if (entry.path() == dataDir_) continue;
    EXPECT_EQ(entry.path().parent_path(), dataDir_) << entry.path();
    EXPECT_EQ(entry.path().filename().string().rfind("golvix.sqlite3", 0), 0u) << entry.path();
  }
}

TEST_F(LocalStoreTest, TheDatabaseIsOneFileWithAWriteAheadLog) {
  auto store = open();
  EXPECT_EQ(store->databasePath(), databaseFile());
  store->store("s").set("a", 1);
  ASSERT_TRUE(store->store("s").flush());
  RawDb raw(databaseFile());
  // Write-ahead logging is a property kept in the database file, so this separate connection sees
  // the mode that the store chose.
  EXPECT_EQ(raw.query("PRAGMA journal_mode"), (std::vector<std::vector<std::string>>{{"wal"}}));
}

// A higher user_version makes the store load nothing and refuse to save. The file must stay the
// same byte for byte and must not be moved aside, unlike a damaged one.
TEST_F(LocalStoreTest, ADatabaseFromANewerGameIsLeftAlone) {
  storeNow("s", Record{{"gols", 1}});
  RawDb(databaseFile()).exec("PRAGMA user_version=99");
  const std::string before = readFile(databaseFile());
  {
    auto store = open();
    EXPECT_TRUE(warned("newer"));
    NamedStore& s = store->store("s");
    EXPECT_TRUE(s.values().empty());
    s.set("gols", 2);
    EXPECT_FALSE(s.flush());
  }
  EXPECT_EQ(readFile(databaseFile()), before);
  EXPECT_FALSE(fs::exists(asideFolder()));
}

// One way to spoil a database. The function is a plain pointer, so the table's lambdas can't
// capture anything and get all they need from the path.
struct DamageCase {
  const char* label;
  // Spoils the database file; it may start from one the store wrote.
  void (*spoil)(const fs::path& file);
};

// The fixed seed gives the same bytes on each call, so a test can call this again to get the
// expected content instead of keeping a copy. A shorter result is also a prefix of a longer one.
std::string garbage(std::size_t size) {
  std::mt19937 random(42);
  std::string bytes(size, '\0');
  for (char& c : bytes) c = static_cast<char>(random());
  return bytes;
}

const DamageCase kDamageCases[] = {
    {"garbage bytes", [](const fs::path& file) { writeFile(file, garbage(10000)); }},
    {"database header then garbage",
     [](const fs::path& file) { writeFile(file, "SQLite format 3\0"s + garbage(8000)); }},
    {"a table page wiped",
     [](const fs::path& file) {
       std::string bytes = readFile(file);
       // Makes sure there are pages after the first to wipe; a file of a single page would pass
       // through the fill unchanged.
       ASSERT_GT(bytes.size(), 3 * 4096u);
       // Page 1 stays (the schema); every page after it becomes zeros.
       std::fill(bytes.begin() + 4096, bytes.end(), '\0');
       writeFile(file, bytes);
     }},
    {"the log of another database",
     [](const fs::path& file) {
       writeFile(file, garbage(5000));
       // SQLite looks for a database's log under the same name with "-wal" added, so this one will
       // be taken as belonging to the garbage file beside it.
       writeFile(file.string() + "-wal", garbage(3000));
     }},
};

class DamagedDatabaseTest : public LocalStoreTest,
                            public ::testing::WithParamInterface<DamageCase> {};

TEST_P(DamagedDatabaseTest, IsMovedAsideKeptAndANewOneStarted) {
  Record big;
  // 200 values of 50 characters take the file past the three pages of 4096 bytes that the
  // page-wiping case requires.
  for (int i = 0; i < 200; ++i) big.set("jogador " + std::to_string(i), std::string(50, 'g'));
  storeNow("s", big);
  GetParam().spoil(databaseFile());
  // Read after the spoiling and before the store opens, since opening may itself create or change
  // files. With no log present the expected log content is empty.
  const std::string damaged = readFile(databaseFile());
  const bool hadLog = fs::exists(databaseFile().string() + "-wal");
  const std::string damagedLog = hadLog ? readFile(databaseFile().string() + "-wal") : "";

  {
    auto store = open();
    EXPECT_TRUE(warned("moved aside")) << GetParam().label;
    // Kept as found, under the names SQLite pairs a database and its log by.
    const fs::path kept = asideFolder() / "golvix.sqlite3";
    ASSERT_TRUE(fs::exists(kept));
    EXPECT_EQ(readFile(kept), damaged) << "the damaged file is kept as it was";
    // Opening it may have made an empty log; one that was there is kept as it was.
    EXPECT_EQ(readFile(kept.string() + "-wal"), damagedLog);
    NamedStore& s = store->store("s");
    EXPECT_TRUE(s.values().empty());
    s.set("gols", 3);
    EXPECT_TRUE(s.flush());
  }
  EXPECT_EQ(storedNow("s"), (Record{{"gols", 3}}));
}

INSTANTIATE_TEST_SUITE_P(Cases, DamagedDatabaseTest, ::testing::ValuesIn(kDamageCases),
                         [](const auto& info) {
                           // GoogleTest accepts only letters, digits and underscores in these
                           // names, so "a table page wiped" becomes "a_table_page_wiped". Labels
                           // must still differ after this replacement.
                           std::string name = info.param.label;
                           for (char& c : name)
                             if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                           return name;
                         });

TEST_F(LocalStoreTest, TwoDamagedFilesInTheSameSecondAreBothKept) {
  // No store has been opened yet, so the folder must be made before a file can be written into it.
  fs::create_directories(dataDir_);
  writeFile(databaseFile(), garbage(1000));
  open();
  writeFile(databaseFile(), "segundo" + garbage(1000));
  open();
  std::vector<std::string> kept;
  for (const auto& entry : fs::directory_iterator(dataDir_))
    if (entry.path().filename().string().find(".damaged-") != std::string::npos)
      kept.push_back(readFile(entry.path() / "golvix.sqlite3"));
  // Directory order is unspecified, hence the sort. The expected list relies on the garbage
  // sorting before "segundo": with seed 42 its first byte is 102, the letter "f". Another seed
  // could reverse the two.
  std::sort(kept.begin(), kept.end());
  EXPECT_EQ(kept, (std::vector<std::string>{garbage(1000), "segundo" + garbage(1000)}));
}

class DamagedValueTest : public LocalStoreTest,
                         public ::testing::WithParamInterface<std::string> {};

// Only key "b" of store "s" is damaged, yet all three of its keys go aside, while store "t" in the
// same database must load as before.
TEST_P(DamagedValueTest, MovesThatStoreAsideAndOpensItEmpty) {
  storeNow("s", Record{{"a", 1}, {"b", 2}, {"c", 3}});
  storeNow("t", Record{{"outra", "intacta"}});
  {
    // Bound as a blob so any bytes, invalid UTF-8 among them, go in unchanged.
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(databaseFile().c_str(), &db), SQLITE_OK);
    sqlite3_stmt* stmt = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(db,
                                 "UPDATE entry SET value = ?1 WHERE store = CAST('s' AS BLOB) "
                                 "AND key = CAST('b' AS BLOB)",
                                 -1, &stmt, nullptr),
              SQLITE_OK);
    const std::string& bad = GetParam();
    // The explicit length lets the empty case and invalid bytes through as they are, and
    // SQLITE_TRANSIENT makes SQLite take its own copy of them.
    sqlite3_bind_text(stmt, 1, bad.data(), static_cast<int>(bad.size()), SQLITE_TRANSIENT);
    EXPECT_EQ(sqlite3_step(stmt), SQLITE_DONE);
    // Through the view and its trigger: the change is the trigger's.
    EXPECT_EQ(sqlite3_total_changes(db), 1);
    sqlite3_finalize(stmt);
    sqlite3_close(db);
  }

  {
    auto store = open();
    NamedStore& s = store->store("s");
    EXPECT_TRUE(s.values().empty());
    EXPECT_TRUE(warned("does not decode"));
    EXPECT_EQ(store->store("t").values(), (Record{{"outra", "intacta"}}));
    s.set("novo", true);
    EXPECT_TRUE(s.flush());
  }
  EXPECT_EQ(storedNow("s"), (Record{{"novo", true}}));
  auto aside = quarantined("s");
  ASSERT_EQ(aside.size(), 3u) << "the whole store is kept, not only the bad value";
  // Each row holds the key, the reason and the time of the move. The reason names the key that
  // failed to decode.
  EXPECT_EQ(aside[0][0], "a");
  EXPECT_EQ(aside[1][0], "b");
  EXPECT_NE(aside[1][1].find("'b'"), std::string::npos) << aside[1][1];
  EXPECT_EQ(aside[1][2], "2026-12-23 06:15:00");
  EXPECT_TRUE(quarantined("t").empty());
}

// Each value fails in its own way: broken syntax, no text at all, a complete value with more text
// after it, and a quoted byte that is never valid in UTF-8. The last is well-formed JSON, 2000
// lists deep, so it has to be refused for its nesting alone.
INSTANTIATE_TEST_SUITE_P(Values, DamagedValueTest,
                         ::testing::Values("{não json", "", "1 2", "\"\xff\"",
                                           std::string(2000, '[') + std::string(2000, ']')));

TEST_F(LocalStoreTest, MoveAsideOnRequestKeepsTheContentAndEmptiesTheStore) {
  storeNow("recorde_Ana", Record{{"forma", "antiga"}});
  {
    auto store = open();
    NamedStore& s = store->store("recorde_Ana");
    EXPECT_TRUE(s.moveAside("formato antigo"));
    EXPECT_TRUE(s.values().empty());
    // A second store, opened while the first is still alive and without any flush, sees only what
    // is on disk; clearing just the memory would not pass.
    EXPECT_TRUE(open()->store("recorde_Ana").values().empty()) << "emptied on disk at once";
  }
  auto aside = quarantined("recorde_Ana");
  ASSERT_EQ(aside.size(), 1u);
  EXPECT_EQ(aside[0], (std::vector<std::string>{"forma", "formato antigo", "2026-12-23 06:15:00"}));
}

// Each record takes about 100 bytes as text, so 200 keys need some 20,000 bytes, several database
// pages more than a small store occupies.
Record bigContent(int keys) {
  Record content;
  for (int i = 0; i < keys; ++i)
    content.set("jogador " + std::to_string(i),
                Record{{"nome", std::string(80, 'n')}, {"gols", i}});
  return content;
}

TEST_F(LocalStoreTest, AFullDiskKeepsThePreviousContentAndAFlushLaterWrites) {
  const Record small{{"gols", 1}};
  const Record big = bigContent(200);
  storeNow("s", small);

  auto store = open();
  NamedStore& s = store->store("s");
  store->limitPagesForTesting(1);  // no room to grow beyond its present size
  for (const auto& [key, value] : big) s.set(key, value);
  // Drops earlier warnings so that the "not saved" one can only come from the flush that follows.
  loggedWarnings().clear();
  EXPECT_FALSE(s.flush());
  EXPECT_TRUE(warned("not saved"));
  // The 200 new keys join the "gols" loaded from disk, which gives 201.
  EXPECT_EQ(s.values().size(), big.size() + 1) << "the values in memory stay";
  EXPECT_EQ(storedNow("s"), small) << "the previous content is intact";

  EXPECT_FALSE(s.flush()) << "still full";
  // Raising the limit again stands for space having been freed. The next flush must write
  // everything, with no need to set the values a second time.
  store->limitPagesForTesting(1 << 30);
  EXPECT_TRUE(s.flush());
  Record expected = small;
  for (const auto& [key, value] : big) expected.set(key, value);
  EXPECT_EQ(storedNow("s"), expected);
}

// When the move can't be written, memory is emptied all the same and the request stays pending
// with its reason. The later flush has to do both steps: put the 100 old records aside and store
// only "nova", which was set in between and must not end up among the old ones.
TEST_F(LocalStoreTest, AMoveAsideThatCouldNotBeWrittenIsDoneByTheNextFlush) {
  const Record old = bigContent(100);
  storeNow("s", old);
  auto store = open();
  NamedStore& s = store->store("s");
  store->limitPagesForTesting(1);
  EXPECT_FALSE(s.moveAside("forma errada"));
  EXPECT_TRUE(s.values().empty());
  s.set("nova", 1);
  store->limitPagesForTesting(1 << 30);
  EXPECT_TRUE(s.flush());
  EXPECT_EQ(storedNow("s"), (Record{{"nova", 1}}));
  auto aside = quarantined("s");
  ASSERT_EQ(aside.size(), old.size());
  EXPECT_EQ(aside[0][1], "forma errada");
}

struct NoDirCase {
  const char* label;
  const char* blocker;  // a regular file, relative to the test's root
  const char* dataDir;  // relative to the test's root
};

class NoUsableDirectoryTest : public LocalStoreTest,
                              public ::testing::WithParamInterface<NoDirCase> {};

TEST_P(NoUsableDirectoryTest, KeepsValuesInMemoryAndEveryFlushTriesAgain) {
  writeFile(root_ / GetParam().blocker, "não é uma pasta");
  // Must be set before open, which takes the data folder from here.
  dataDir_ = root_ / GetParam().dataDir;
  auto store = open();
  EXPECT_EQ(loggedWarnings().size(), 1u) << warnings();
  EXPECT_TRUE(warned("every save tries again"));
  NamedStore& s = store->store("s");
  s.set("gols", 2);
  EXPECT_EQ(store->store("s").get("gols"), Value(2));
  for (int attempt = 1; attempt <= 2; ++attempt) {
    loggedWarnings().clear();
    EXPECT_FALSE(s.flush());
    EXPECT_EQ(loggedWarnings().size(), 1u) << "each failed save says so, once: " << warnings();
    EXPECT_TRUE(warned("'s' not saved"));
  }
  EXPECT_EQ(store->databasePath(), dataDir_ / "golvix.sqlite3");
  // Only the blocker may exist after the failed attempts; a half-made folder or a database put
  // elsewhere would raise the count.
  std::size_t files = 0;
  for ([[maybe_unused]] const auto& entry : fs::recursive_directory_iterator(root_)) ++files;
  EXPECT_EQ(files, 1u) << "only the blocking file";

  // The folder is sorted out while the game runs: the next save writes.
  fs::remove(root_ / GetParam().blocker);
  EXPECT_TRUE(s.flush());
  EXPECT_EQ(storedNow("s"), (Record{{"gols", 2}}));
}

// In the first case the blocker stands where the data folder's parent should be, so once it is
// gone two levels have to be created; in the second it stands in place of the data folder itself.
INSTANTIATE_TEST_SUITE_P(Cases, NoUsableDirectoryTest,
                         ::testing::Values(NoDirCase{"ParentIsAFile", "arquivo", "arquivo/dados"},
                                           NoDirCase{"DirectoryIsAFile", "dados", "dados"}),
                         [](const auto& info) { return std::string(info.param.label); });

// Restores an environment variable when it goes out of scope, because the environment is shared by
// the whole process and a changed value would reach later tests. A variable that was absent is
// unset again, not left empty. The name is kept as a pointer, so it must outlive the guard, as a
// string literal does.
class EnvironmentGuard {
 public:
  explicit EnvironmentGuard(const char* name) : name_(name) {
    if (const char* v = std::getenv(name)) saved_ = v;
  }
  ~EnvironmentGuard() { set(saved_); }
  void set(const std::optional<std::string>& value) {
    if (value)
      setenv(name_, value->c_str(), 1);
    else
      unsetenv(name_);
  }

 private:
  const char* name_;
  std::optional<std::string> saved_;
};

// An empty or relative XDG_DATA_HOME counts as unset and falls back to .local/share under HOME.
// HOME is fixed as well, so the expected paths do not depend on who runs the test.
TEST(DefaultDataDir, FollowsXdgDataHomeOnlyWhenAbsolute) {
  struct Case {
    std::optional<std::string> xdg;
    std::string expected;
  };
  const Case cases[] = {
      {"/xdg/dados", "/xdg/dados/golvix"},
      {"relativo/dados", "/casa/ana/.local/share/golvix"},
      {"", "/casa/ana/.local/share/golvix"},
      {std::nullopt, "/casa/ana/.local/share/golvix"},
  };
  EnvironmentGuard xdg("XDG_DATA_HOME");
  EnvironmentGuard home("HOME");
  home.set("/casa/ana");
  for (const Case& c : cases) {
    xdg.set(c.xdg);
    EXPECT_EQ(defaultDataDir("golvix"), fs::path(c.expected)) << c.xdg.value_or("(unset)");
  }
}

}  // namespace
}  // namespace platform::test

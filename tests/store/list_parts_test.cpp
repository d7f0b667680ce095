// Long lists are kept in parts and a save writes only the parts that changed:
// whatever the edits between two saves, the next run reads back exactly what
// was saved, and a file of the first version (every value whole) still loads
// and is kept in the new form from then on. The first save of a run writes
// only changes too, unless the disk may no longer hold what was read.

#include <string>
#include <vector>

#include "platform/store/ValueJson.h"
#include "tests/store/StoreFixture.h"

namespace platform::test {
namespace {

// Every element differs in name and in points, so a lost, repeated or swapped element makes two
// lists unequal. A different tag gives other names for the same indexes: numbered(40, "novo")
// starts at novo0 with 0 points.
List numbered(std::size_t n, const std::string& tag = "j") {
  List l;
  for (std::size_t i = 0; i < n; ++i)
    l.push_back(Record{{"nome", tag + std::to_string(i)}, {"pontos", static_cast<long>(i)}});
  return l;
}

class ListPartsTest : public LocalStoreTest {
 protected:
  /// Flushes and checks that a fresh run reads back what the store holds.
  void savedAndReadBack(NamedStore& s, const std::string& step) {
    // A failed ASSERT leaves only this helper, so the calling test goes on with its next step; the
    // step text tells which save went wrong.
    ASSERT_TRUE(s.flush()) << step;
    EXPECT_EQ(storedNow(s.name()), s.values()) << step;
  }
};

// One store stays open throughout, so each save is worked out against the one before it, not
// against a fresh load.
TEST_F(ListPartsTest, EveryKindOfEditReadsBackAfterItsSave) {
  auto store = open();
  NamedStore& s = store->store("s");
  // The list sits between two plain keys, so that edits to it, and later the erasure of the key
  // before it, also put the order of the keys to the test.
  s.set("antes", "primeiro");
  s.setList("lista", numbered(100));
  s.set("depois", 7);
  savedAndReadBack(s, "first save");

  struct Edit {
    const char* step;
    void (*apply)(NamedStore&);
  };
  // The order matters, since each edit starts from what the last one left. The length of "lista"
  // goes 100, 140, 33, 33, 0, 65, then a plain text, then 3; l[64] and l[1] below exist only
  // because of the steps before them.
  const Edit edits[] = {
      {"one element changed",
       [](NamedStore& s) {
         List l = s.get("lista").asList();
         l[5] = Record{{"nome", "outro"}};
         s.setList("lista", l);
       }},
      {"elements in two parts",
       [](NamedStore& s) {
         // The new elements are a text and an empty value where records stood, so the type of an
         // element changes as well as its content.
         List l = s.get("lista").asList();
         l[70] = "setenta";
         l[99] = Value();
         s.setList("lista", l);
       }},
      {"forty appended",
       [](NamedStore& s) {
         List l = s.get("lista").asList();
         for (const Value& v : numbered(40, "novo")) l.push_back(v);
         s.setList("lista", l);
       }},
      {"cut to 33, inside a part",
       [](NamedStore& s) {
         List l = s.get("lista").asList();
         l.resize(33);
         s.setList("lista", l);
       }},
      {"nothing changed", [](NamedStore& s) { s.setList("lista", s.get("lista").asList()); }},
      {"emptied", [](NamedStore& s) { s.setList("lista", List{}); }},
      {"grown from empty", [](NamedStore& s) { s.setList("lista", numbered(65, "b")); }},
      {"the whole list set, one element differs",
       [](NamedStore& s) {
         // This goes through set instead of setList, with 64 of the 65 elements as they were.
         List l = s.get("lista").asList();
         l[64] = 64.5;
         s.set("lista", l);
       }},
      {"a plain value over the list", [](NamedStore& s) { s.set("lista", "já não é lista"); }},
      {"a list over a plain value", [](NamedStore& s) { s.setList("lista", numbered(3)); }},
      {"a key before it erased",
       [](NamedStore& s) {
         // The erasure and the change to the list fall in the same save, so the list's key moves
         // up in the order while one of its elements changes.
         s.erase("antes");
         List l = s.get("lista").asList();
         l[1] = false;
         s.setList("lista", l);
       }},
      {"a new key after them", [](NamedStore& s) { s.setList("nova", numbered(40, "n")); }},
      {"its last part changed",
       [](NamedStore& s) {
         List l = s.get("nova").asList();
         l[39] = "fim";
         s.setList("nova", l);
       }},
  };
  for (const Edit& e : edits) {
    e.apply(s);
    savedAndReadBack(s, e.step);
  }
}

TEST_F(ListPartsTest, EditsInSeveralPartsBetweenTwoSavesAllReachTheDisk) {
  auto store = open();
  NamedStore& s = store->store("s");
  s.setList("lista", numbered(80));
  // This save gives the three edits a stored list to differ from; without it the whole list would
  // be new.
  ASSERT_TRUE(s.flush());
  // Three edits in three parts, each given as the whole list again.
  List l = s.get("lista").asList();
  // The same copy is edited on, so the third call holds all three changes but differs from the
  // second only at index 40. A store that kept just the last call's difference would lose indexes
  // 3 and 77.
  l[3] = "três";
  s.setList("lista", l);
  l[77] = "setenta e sete";
  s.setList("lista", l);
  l[40] = 40.25;
  s.setList("lista", l);
  savedAndReadBack(s, "three edits, one save");
}

// Every row the store's saves add to or delete from its tables, in order:
// "part N", "value KEY", and "gone …" for deletions.
void watchWrites(const std::filesystem::path& db) {
  // The triggers are kept in the database file, so they fire for the store's own connection too.
  // They log inserts and deletions, not updates, and their rows belong to the save's transaction:
  // a save rolled back leaves no trace here.
  RawDb raw(db);
  raw.exec(
      "CREATE TABLE touched (id INTEGER PRIMARY KEY, what TEXT);"
      "CREATE TRIGGER add_part AFTER INSERT ON list_part BEGIN "
      "  INSERT INTO touched (what) VALUES ('part ' || NEW.part); END;"
      "CREATE TRIGGER drop_part AFTER DELETE ON list_part BEGIN "
      "  INSERT INTO touched (what) VALUES ('gone part ' || OLD.part); END;"
      "CREATE TRIGGER add_value AFTER INSERT ON entry_value BEGIN "
      "  INSERT INTO touched (what) VALUES ('value ' || CAST(NEW.key AS TEXT)); END;"
      "CREATE TRIGGER drop_value AFTER DELETE ON entry_value BEGIN "
      "  INSERT INTO touched (what) VALUES ('gone value ' || CAST(OLD.key AS TEXT)); END;");
}

// What the saves wrote after the row numbered `after`; reading commits nothing.
std::vector<std::string> touchedSince(const std::filesystem::path& db, std::size_t& after) {
  // `after` is moved to the last row returned and stays put when there is none: from 0, with rows
  // 1 to 3, it becomes 3 and the next call starts at row 4.
  RawDb raw(db);
  std::vector<std::string> out;
  for (const auto& row : raw.query("SELECT id, what FROM touched WHERE id > " +
                                   std::to_string(after) + " ORDER BY id")) {
    after = std::stoul(row[0]);
    out.push_back(row[1]);
  }
  return out;
}

// A deleted value row is the sign of a whole rewrite. That holds because the test using it erases
// no key, so a save of changes alone has no value row to delete.
bool wroteWhole(const std::vector<std::string>& touched) {
  for (const std::string& t : touched)
    if (t.rfind("gone value", 0) == 0) return true;
  return false;
}

TEST_F(ListPartsTest, TheFirstSaveAfterTheLoadWritesOnlyChangesWhileTheDiskHoldsWhatWasRead) {
  using Path = const std::filesystem::path&;
  // A null step means that nothing is done at that point; `whole` tells whether the first save
  // must rewrite the store instead of adding its changes.
  struct Case {
    const char* what;
    void (*beforeTheRun)(Path db);
    void (*betweenLoadAndSave)(Path dataDir, Path db);
    bool whole;
    Record otherStore;  // what the store "t" holds at the end
  };
  const Case cases[] = {
      {"nothing else happens", nullptr, nullptr, false, {}},
      {"another run saves another store",
       nullptr,
       [](Path dataDir, Path) {
         ManualClock clock;
         // The other run touches only the store "t", yet the first save of "s" is expected whole:
         // a change anywhere in the database is enough.
         auto other = LocalStore::open(dataDir, clock, "golvix.sqlite3");
         other->store("t").set("x", 1);
         ASSERT_TRUE(other->store("t").flush());
       },
       true,
       {{"x", 1}}},
      {"another program changes the list's first part",
       nullptr,
       [](Path, Path db) {
         RawDb(db).exec("UPDATE list_part SET items = '\"outro\"' WHERE part = 0");
       },
       true,
       {}},
      {"the list was mended whole by hand",
       [](Path db) {
         // The list written is equal to the one already stored, so what is loaded stays the same
         // and only the way it is kept can call for the whole write.
         RawDb(db).exec("UPDATE entry SET value = '" + encodeValue(Value(numbered(100))) +
                        "' WHERE key = CAST('lista' AS BLOB)");
       },
       nullptr,
       true,
       {}},
      {"a row was deleted by hand, leaving a gap in the order",
       [](Path db) { RawDb(db).exec("DELETE FROM entry_value WHERE key = CAST('antes' AS BLOB)"); },
       nullptr,
       true,
       {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case needs a new database: the touched table is created again and its numbering must
    // start over along with `seen`.
    std::filesystem::remove_all(dataDir_);
    storeNow("s", Record{{"antes", "a"}, {"lista", numbered(100)}, {"depois", "d"}});
    if (c.beforeTheRun) c.beforeTheRun(databaseFile());
    // The triggers go in before the store is opened, because creating them later would itself
    // change the database between load and save and spoil the case where nothing else happens.
    watchWrites(databaseFile());
    std::size_t seen = 0;
    {
      auto store = open();
      NamedStore& s = store->store("s");
      if (c.betweenLoadAndSave) c.betweenLoadAndSave(dataDir_, databaseFile());
      // The result is dropped on purpose: the call moves `seen` past what the step above logged,
      // such as the row for "x" in "t", so that `touched` holds this run's save alone.
      touchedSince(databaseFile(), seen);
      List l = s.get("lista").asList();
      l[70] = "mudou";
      s.setList("lista", l);
      s.set("novo", 1);
      ASSERT_TRUE(s.flush());
      std::vector<std::string> touched = touchedSince(databaseFile(), seen);
      // A save of changes must match exactly: index 70 lies in part 2, and "novo" is a new row.
      // For a whole save one deleted value row is proof enough.
      if (c.whole)
        EXPECT_TRUE(wroteWhole(touched)) << testing::PrintToString(touched);
      else
        EXPECT_EQ(touched, (std::vector<std::string>{"part 2", "value novo"}));
      EXPECT_EQ(storedNow("s"), s.values()) << "nothing lost, nothing mixed";

      // From then on, in step again: the next save writes only its change.
      l[5] = "também";
      // The copy still has "mudou" at index 70, so only index 5, in part 0, differs from the save
      // just made.
      s.setList("lista", l);
      ASSERT_TRUE(s.flush());
      EXPECT_EQ(touchedSince(databaseFile(), seen), std::vector<std::string>{"part 0"});
      EXPECT_EQ(storedNow("s"), s.values());
    }
    // Checked once the store is closed, so that its exit is covered too; where no case wrote to
    // "t", an empty record is expected.
    EXPECT_EQ(storedNow("t"), c.otherStore);
  }
}

TEST_F(ListPartsTest, TheWholeValueShowsWhereEarlierVersionsKeptIt) {
  storeNow("quimbo_futebol_zon", Record{{"pontuacao", numbered(70)}});
  EXPECT_EQ(decodeValue(storedText("quimbo_futebol_zon", "pontuacao")), Value(numbered(70)));
}

TEST_F(ListPartsTest, AFileOfTheFirstVersionLoadsAndIsKeptInPartsFromThen) {
  // The raw connection comes before any store has run, so the folder must be made here.
  std::filesystem::create_directories(dataDir_);
  {
    // The first version's layout, as it wrote it.
    RawDb raw(databaseFile());
    raw.exec(
        "CREATE TABLE entry (store BLOB NOT NULL, seq INTEGER NOT NULL, key BLOB NOT NULL, "
        "value TEXT NOT NULL, PRIMARY KEY (store, seq)) WITHOUT ROWID;"
        "CREATE TABLE quarantine (id INTEGER PRIMARY KEY, store BLOB NOT NULL, seq INTEGER NOT "
        "NULL, key BLOB, value ANY, moved_at TEXT NOT NULL, reason TEXT NOT NULL);"
        "PRAGMA user_version=1;");
    raw.exec("INSERT INTO entry VALUES (CAST('s' AS BLOB), 0, CAST('lista' AS BLOB), '" +
             encodeValue(Value(numbered(50))) + "')");
    // The values are JSON text, hence the quotes inside "dez"; 2.0 must load as equal to the
    // integer 2 compared below.
    raw.exec(
        "INSERT INTO entry VALUES (CAST('s' AS BLOB), 1, CAST('nota' AS BLOB), '\"dez\"');"
        "INSERT INTO entry VALUES (CAST('t' AS BLOB), 0, CAST('x' AS BLOB), '2.0');");
  }
  {
    auto store = open();
    NamedStore& s = store->store("s");
    EXPECT_EQ(s.values(), (Record{{"lista", numbered(50)}, {"nota", "dez"}}));
    EXPECT_EQ(store->store("t").values(), (Record{{"x", 2}}));
    List l = s.get("lista").asList();
    l[45] = "mudou";
    s.setList("lista", l);
    savedAndReadBack(s, "first save in the new form");
    // Saving "s" brings the file to the new form, and "t", which this run only read, must come
    // through it.
    EXPECT_EQ(storedNow("t"), (Record{{"x", 2}})) << "a store not saved since is intact";
  }
  RawDb raw(databaseFile());
  EXPECT_EQ(raw.query("PRAGMA user_version")[0][0], "2");
  // The 50 elements of "lista" take two parts, and no other value in the file is a list.
  EXPECT_EQ(raw.query("SELECT count(*) FROM list_part")[0][0], "2");
}

}  // namespace
}  // namespace platform::test

// Long lists are kept in parts and a save writes only the parts that changed:
// whatever the edits between two saves, the next run reads back exactly what
// was saved, and a file of the first version (every value whole) still loads
// and is kept in the new form from then on.

#include <string>
#include <vector>

#include "platform/store/ValueJson.h"
#include "tests/store/StoreFixture.h"

namespace platform::test {
namespace {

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
    ASSERT_TRUE(s.flush()) << step;
    EXPECT_EQ(storedNow(s.name()), s.values()) << step;
  }
};

TEST_F(ListPartsTest, EveryKindOfEditReadsBackAfterItsSave) {
  auto store = open();
  NamedStore& s = store->store("s");
  s.set("antes", "primeiro");
  s.setList("lista", numbered(100));
  s.set("depois", 7);
  savedAndReadBack(s, "first save");

  struct Edit {
    const char* step;
    void (*apply)(NamedStore&);
  };
  const Edit edits[] = {
      {"one element changed",
       [](NamedStore& s) {
         List l = s.get("lista").asList();
         l[5] = Record{{"nome", "outro"}};
         s.setList("lista", l);
       }},
      {"elements in two parts",
       [](NamedStore& s) {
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
         List l = s.get("lista").asList();
         l[64] = 64.5;
         s.set("lista", l);
       }},
      {"a plain value over the list", [](NamedStore& s) { s.set("lista", "já não é lista"); }},
      {"a list over a plain value", [](NamedStore& s) { s.setList("lista", numbered(3)); }},
      {"a key before it erased",
       [](NamedStore& s) {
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
  ASSERT_TRUE(s.flush());
  // Three edits in three parts, each given as the whole list again.
  List l = s.get("lista").asList();
  l[3] = "três";
  s.setList("lista", l);
  l[77] = "setenta e sete";
  s.setList("lista", l);
  l[40] = 40.25;
  s.setList("lista", l);
  savedAndReadBack(s, "three edits, one save");
}

TEST_F(ListPartsTest, TheWholeValueShowsWhereEarlierVersionsKeptIt) {
  storeNow("quimbo_futebol_zon", Record{{"pontuacao", numbered(70)}});
  EXPECT_EQ(decodeValue(storedText("quimbo_futebol_zon", "pontuacao")), Value(numbered(70)));
}

TEST_F(ListPartsTest, AFileOfTheFirstVersionLoadsAndIsKeptInPartsFromThen) {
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
    EXPECT_EQ(storedNow("t"), (Record{{"x", 2}})) << "a store not saved since is intact";
  }
  RawDb raw(databaseFile());
  EXPECT_EQ(raw.query("PRAGMA user_version")[0][0], "2");
  EXPECT_EQ(raw.query("SELECT count(*) FROM list_part")[0][0], "2");
}

}  // namespace
}  // namespace platform::test

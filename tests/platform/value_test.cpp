// Copies of a record share its entries until one of them changes: whichever
// side changes, and however (in place, nested, inside a list), the other keeps
// what it had, and equality still compares contents.

#include "platform/core/Value.h"

#include <gtest/gtest.h>

namespace platform {
namespace {

// Built afresh at each call, so that what it is compared with never shares
// anything with it.
Record player() {
  return Record{{"nome", "Ana"},
                {"pontos", 10},
                {"cartao", Record{{"cor", "amarelo"}}},
                {"jogos", List{Record{{"gols", 1}}, Record{{"gols", 2}}}}};
}

struct Change {
  const char* what;
  void (*apply)(Record&);
};

const Change kChanges[] = {
    {"a key set again", [](Record& r) { r.set("nome", "Bia"); }},
    {"a new key", [](Record& r) { r.set("novo", true); }},
    {"a key appended", [](Record& r) { r.append("extra", 3.5); }},
    {"a key erased", [](Record& r) { r.erase("pontos"); }},
    {"written through find", [](Record& r) { *r.find("pontos") = 99; }},
    {"a nested record changed in place",
     [](Record& r) { r.find("cartao")->record().set("cor", "vermelho"); }},
    {"a record inside a list changed in place",
     [](Record& r) { r.find("jogos")->list()[1].record().set("gols", 5); }},
    {"a list inside it grown", [](Record& r) { r.find("jogos")->list().push_back(Record{}); }},
};

TEST(RecordCopy, AChangeToEitherSideLeavesTheOtherAsItWas) {
  for (const Change& c : kChanges) {
    for (bool changeTheCopy : {false, true}) {
      SCOPED_TRACE(std::string(c.what) + (changeTheCopy ? ", in the copy" : ", in the original"));
      Record original = player();
      Record copy = original;
      Record& changed = changeTheCopy ? copy : original;
      const Record& other = changeTheCopy ? original : copy;
      c.apply(changed);
      EXPECT_EQ(other, player());
      EXPECT_NE(changed, player());
      EXPECT_NE(changed, other);
    }
  }
}

TEST(RecordCopy, ACopiedListOfRecordsChangesOnlyWhereItIsChanged) {
  List players{player(), player(), player()};
  List copy = players;
  copy[1].record().set("pontos", 11);
  EXPECT_EQ(players, (List{player(), player(), player()}));
  EXPECT_EQ(copy[0], player());
  EXPECT_EQ(copy[1].asRecord().get("pontos"), Value(11));
  EXPECT_EQ(copy[2], player());

  // A pointer taken before the copy still reaches only its own record.
  Record original = player();
  const Value* pontos = &original.get("pontos");
  Record later = original;
  later.set("pontos", 12);
  EXPECT_EQ(*pontos, Value(10));
  EXPECT_EQ(original.get("pontos"), Value(10));
}

TEST(RecordCopy, EqualityComparesContentsWhetherSharedOrNot) {
  Record shared = player();
  Record emptied{{"x", 1}};
  emptied.erase("x");
  Record changedBack = shared;
  changedBack.set("pontos", 10);  // no longer shared, the same again
  struct Pair {
    const char* what;
    Record a, b;
    bool equal;
  };
  const Pair pairs[] = {
      {"a copy", shared, shared, true},
      {"built apart alike", player(), player(), true},
      {"changed back to the same", shared, changedBack, true},
      {"empty and emptied", Record{}, emptied, true},
      {"a nested value differs", player(),
       [] {
         Record r = player();
         r.find("jogos")->list()[0].record().set("gols", 1.5);
         return r;
       }(),
       false},
      {"the same keys in another order", Record{{"a", 1}, {"b", 2}}, Record{{"b", 2}, {"a", 1}},
       false},
  };
  for (const Pair& p : pairs) EXPECT_EQ(p.a == p.b, p.equal) << p.what;
}

}  // namespace
}  // namespace platform

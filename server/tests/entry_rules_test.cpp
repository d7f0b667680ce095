// What a recording must hold: the game's name rules, a total a child can earn,
// an e-mail address and a five-digit number.

#include <gtest/gtest.h>

#include "server/EntryRules.h"
#include "server/MaxPontos.h"

namespace rank {
namespace {

// Checks the rules a recording must meet, a name at a time through nomeFault and a whole query at
// a time through readRecording. Two tables drive the parameterized tests, so a further case needs
// only a row. The field test swaps one value of a valid query for the case's, so a refusal can
// come from that value alone. repeat builds the values that lie on either side of a length limit.
std::string repeat(const std::string& s, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += s;
  return out;
}

struct NomeCase {
  const char* what;
  std::string nome;
  bool accepted;
};

// GoogleTest finds this overload by argument-dependent lookup. The label stands in for the name,
// which may hold a NUL, a line break or broken UTF-8.
void PrintTo(const NomeCase& c, std::ostream* os) {
  *os << c.what;
}

class NomeRules : public testing::TestWithParam<NomeCase> {};

TEST_P(NomeRules, AcceptsWhatTheGameAllows) {
  const NomeCase& c = GetParam();
  EXPECT_EQ(!nomeFault(c.nome).has_value(), c.accepted) << c.what;
}

// Some literals are split because a hex escape takes in every hex digit that follows: "\xA0Bia"
// would read the B as part of the escape. The NUL case gives its length, 7, since a string built
// from the bare pointer would end at "Ana".
INSTANTIATE_TEST_SUITE_P(
    Names, NomeRules,
    testing::Values(
        NomeCase{"plain", "Ana", true},
        NomeCase{"signs and accents", "Zé & Ana = #1 | Ñandú <!x", true},
        NomeCase{"30 letters", repeat("a", 30), true},
        NomeCase{"31 letters", repeat("a", 31), false},
        // e + combining acute: 60 code points, 30 characters as a reader counts them.
        NomeCase{"30 decomposed accents", repeat("e\xCC\x81", 30), true},
        NomeCase{"31 decomposed accents", repeat("e\xCC\x81", 31), false},
        // A family emoji joined by zero-width joiners is one character.
        NomeCase{"30 joined emoji", repeat("\U0001F468\u200D\U0001F469\u200D\U0001F467", 30), true},
        NomeCase{"no-break space inside",
                 "Ana\xC2\xA0"
                 "Bia",
                 true},
        NomeCase{"empty", "", false}, NomeCase{"starts with a blank", " Ana", false},
        NomeCase{"starts with _", "_Ana", false}, NomeCase{"starts with @", "@Ana", false},
        NomeCase{"starts with .", ".Ana", false}, NomeCase{"tab", "Ana\tBia", false},
        NomeCase{"new line", "Ana\nBia", false}, NomeCase{"NUL", std::string("Ana\0Bia", 7), false},
        NomeCase{"DEL", "Ana\x7F", false}, NomeCase{"C1 control", "Ana\xC2\x85", false},
        NomeCase{"right-to-left override",
                 "Ana\xE2\x80\xAE"
                 "aiB",
                 false},
        NomeCase{"soft hyphen",
                 "An\xC2\xAD"
                 "a",
                 false},
        NomeCase{"byte-order mark",
                 "\xEF\xBB\xBF"
                 "Ana",
                 false},
        NomeCase{"line separator", "Ana\xE2\x80\xA8", false},
        NomeCase{"private use", "Ana\xEE\x80\x80", false},
        NomeCase{"unassigned", "Ana\xCD\xB8", false}, NomeCase{"not UTF-8", "Ana\xC3", false}));

TEST(RecordingRules, ReadsAWholeRecording) {
  // comando and tt are not among the four fields read back, and their presence must not stop the
  // reading. The number begins with 0 and has to stay text: as an integer it would come back as
  // 1234.
  Query q{{{"comando", "grav_golvix"},
           {"nome", "Ana"},
           {"pontos", "212"},
           {"email", "ana@escola.br"},
           {"numero", "01234"},
           {"tt", "295220137"}}};
  std::string error;
  auto r = readRecording(q, error);
  ASSERT_TRUE(r) << error;
  EXPECT_EQ(r->nome, "Ana");
  EXPECT_EQ(r->pontos, 212);
  EXPECT_EQ(r->email, "ana@escola.br");
  EXPECT_EQ(r->numero, "01234");
}

struct FieldCase {
  const char* param;
  std::string value;
  bool accepted;
};

// Gives the length in place of the value, so a 255-byte address or one with line breaks still
// makes one short line.
void PrintTo(const FieldCase& c, std::ostream* os) {
  *os << c.param << " of " << c.value.size() << " bytes, " << (c.accepted ? "kept" : "refused");
}

class RecordingFields : public testing::TestWithParam<FieldCase> {};

TEST_P(RecordingFields, RefusesWhatNoChildCanSend) {
  const FieldCase& c = GetParam();
  Query q{{{"nome", "Ana"}, {"pontos", "212"}, {"email", "a@b.c"}, {"numero", "12345"}}};
  // The case's param must be one of these four names. With another name nothing is replaced, the
  // query stays valid, and a row marked accepted would pass without testing its value.
  for (auto& [name, value] : q.params) {
    if (name == c.param) value = c.value;
  }
  std::string error;
  auto r = readRecording(q, error);
  EXPECT_EQ(r.has_value(), c.accepted) << c.param << "=" << c.value;
  if (!c.accepted) {
    // Searching backwards from position 0 can match only at the start, so the message has to open
    // with the parameter's name.
    EXPECT_EQ(error.rfind(c.param, 0), 0u) << error;
    // A refusal names the parameter, never repeats what was sent.
    if (c.value.size() > 3) {
      // Shorter values are left out because they prove nothing: an empty string is found in every
      // text, and a lone "0" may well be part of a limit the message states.
      EXPECT_EQ(error.find(c.value), std::string::npos) << error;
    }
  }
}

// The two long addresses are 250 + 4 = 254 bytes, kept, and 251 + 4 = 255, refused. The total of
// twenty nines does not fit in 64 bits, so it must be refused and not wrap round to a number in
// range.
INSTANTIATE_TEST_SUITE_P(
    Fields, RecordingFields,
    testing::Values(
        FieldCase{"pontos", "1", true}, FieldCase{"pontos", std::to_string(kMaxPontos), true},
        FieldCase{"pontos", "0", false}, FieldCase{"pontos", std::to_string(kMaxPontos + 1), false},
        FieldCase{"pontos", "-5", false}, FieldCase{"pontos", "+5", false},
        FieldCase{"pontos", "212.0", false}, FieldCase{"pontos", " 212", false},
        FieldCase{"pontos", "1e3", false}, FieldCase{"pontos", "", false},
        FieldCase{"pontos", "99999999999999999999", false}, FieldCase{"numero", "00001", true},
        FieldCase{"numero", "00000", false}, FieldCase{"numero", "1234", false},
        FieldCase{"numero", "123456", false}, FieldCase{"numero", "1234a", false},
        FieldCase{"email", repeat("a", 250) + "@b.c", true},
        FieldCase{"email", repeat("a", 251) + "@b.c", false}, FieldCase{"email", "", false},
        FieldCase{"email", "a@b.c\r\nX: y", false}, FieldCase{"nome", repeat("a", 31), false}));

TEST(RecordingRules, NamesTheMissingParameter) {
  for (const char* missing : {"nome", "pontos", "email", "numero"}) {
    Query q{{{"nome", "Ana"}, {"pontos", "212"}, {"email", "a@b.c"}, {"numero", "12345"}}};
    // Takes out the whole pair, so the parameter is absent, which is a different case from the
    // empty values in the table above.
    std::erase_if(q.params, [&](const auto& p) { return p.first == missing; });
    std::string error;
    EXPECT_FALSE(readRecording(q, error));
    EXPECT_EQ(error, std::string(missing) + ": missing");
  }
}

}  // namespace
}  // namespace rank

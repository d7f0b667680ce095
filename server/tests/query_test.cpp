// The query decoded strictly, as the game encodes it.

#include <gtest/gtest.h>

#include "server/Query.h"

namespace rank {
namespace {

TEST(QueryDecoding, DecodesWhatTheGameSends) {
  std::string error;
  // The name carries an escaped & and =, so the pairs must be split before unescaping; the other
  // order would cut the name off after "Zé ".
  auto q = decodeQuery(
      "comando=grav_golvix&nome=Z%C3%A9%20%26%20Ana%20%3D%20%231&pontos=212&email=a%40b.c"
      "&numero=01234&tt=295220137",
      error);
  ASSERT_TRUE(q) << error;
  EXPECT_EQ(*q->find("nome"), "Zé & Ana = #1");
  EXPECT_EQ(*q->find("email"), "a@b.c");
  // Values stay text: read as a number, this one would lose its leading zero.
  EXPECT_EQ(*q->find("numero"), "01234");
  // A missing key gives null, unlike "nome=" below, which is found and empty.
  EXPECT_EQ(q->find("absent"), nullptr);
}

struct DecodeCase {
  const char* raw;
  bool ok;
  const char* nome;  // the decoded nome when ok
};

// GoogleTest finds this by argument-dependent lookup; without it a case prints as raw bytes,
// pointers included.
void PrintTo(const DecodeCase& c, std::ostream* os) {
  *os << (c.ok ? "decodes" : "refused");
}

class QueryCases : public testing::TestWithParam<DecodeCase> {};

TEST_P(QueryCases, DecodeStrictly) {
  const DecodeCase& c = GetParam();
  std::string error;
  auto q = decodeQuery(c.raw, error);
  // Checks both directions, and ends the test on a mismatch before q is dereferenced below.
  ASSERT_EQ(q.has_value(), c.ok) << c.raw << ": " << error;
  if (c.ok && c.nome) {
    ASSERT_TRUE(q->find("nome")) << c.raw;
    EXPECT_EQ(*q->find("nome"), c.nome);
  }
  // A refusal must also give its reason.
  if (!c.ok) {
    EXPECT_FALSE(error.empty());
  }
}

// Keys are unescaped before they are compared: "n%6Fme" becomes "nome", so the last case repeats a
// key just as the one before it does.
INSTANTIATE_TEST_SUITE_P(
    Queries, QueryCases,
    testing::Values(DecodeCase{"nome=%41na", true, "Ana"}, DecodeCase{"nome=%c3%a9", true, "é"},
                    DecodeCase{"nome=a+b", true, "a+b"},  // RFC 3986: a plus is a plus
                    DecodeCase{"nome=", true, ""}, DecodeCase{"nome", true, ""},
                    DecodeCase{"&&nome=a&", true, "a"}, DecodeCase{"nome=%zz", false, nullptr},
                    DecodeCase{"nome=%4", false, nullptr}, DecodeCase{"nome=abc%", false, nullptr},
                    DecodeCase{"n%6fme=%G1", false, nullptr},
                    DecodeCase{"nome=%C3", false, nullptr},           // cut short
                    DecodeCase{"nome=%C0%AF", false, nullptr},        // overlong "/"
                    DecodeCase{"nome=%ED%A0%80", false, nullptr},     // a surrogate
                    DecodeCase{"nome=%F4%90%80%80", false, nullptr},  // past U+10FFFF
                    DecodeCase{"nome=\xC3", false, nullptr},          // raw, not escaped
                    DecodeCase{"nome=a&nome=b", false, nullptr},
                    DecodeCase{"nome=a&n%6Fme=b", false, nullptr}));

}  // namespace
}  // namespace rank

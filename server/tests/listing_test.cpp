// The listing as the board reads it: every row whole, every name recoverable.

#include <gtest/gtest.h>

#include "server/Listing.h"
#include "server/tests/RankClient.h"

namespace rank {
namespace {

using test::boardRows;
using test::decodeEscapes;

// Checks the text formatListing makes of ranked rows, mostly by splitting it again with boardRows.
// The plain tests fix the exact format, the empty ranking and the limit of five. The parameterized
// test puts awkward names among ordinary ones and undoes the escapes with decodeEscapes, which
// must give back the name as typed.
TEST(Listing, WritesPlacesBestFirstInTheBoardsFormat) {
  std::string body = formatListing({{"Ana", 212}, {"Bia", 180}});
  EXPECT_EQ(body, "#1º||Ana|212#2º||Bia|180");
  auto rows = boardRows(body);
  EXPECT_EQ(rows[0].position, "1º");
  EXPECT_EQ(rows[1].nome, "Bia");
  EXPECT_EQ(rows[1].pontos, "180");
  EXPECT_EQ(rows[2].nome, "");
}

TEST(Listing, EmptyRankingGivesFiveBlankRows) {
  EXPECT_EQ(formatListing({}), "");
}

TEST(Listing, ListsFivePlacesAtMost) {
  std::vector<RankRow> seven;
  for (int i = 0; i < 7; ++i)
    seven.push_back({std::string(1, static_cast<char>('A' + i)), 100 - i});
  std::string body = formatListing(seven);
  // Every row opens with "#" and the names A to G hold none, so counting the signs counts the
  // rows.
  EXPECT_EQ(std::count(body.begin(), body.end(), '#'), 5);
  EXPECT_EQ(boardRows(body)[4].nome, "E");
}

struct NomeCase {
  std::string typed;
  std::string listed;
};

void PrintTo(const NomeCase& c, std::ostream* os) {
  *os << c.listed.size() << " bytes listed";
}

class ListedNames : public testing::TestWithParam<NomeCase> {};

// Each name stands in the third row between two ordinary ones: a name that broke its
// row would move or spoil its neighbours.
TEST_P(ListedNames, KeepEveryRowWholeAndTheNameRecoverable) {
  const NomeCase& c = GetParam();
  EXPECT_EQ(listingNome(c.typed), c.listed);
  std::string body = formatListing({{"Ana", 300}, {"Bia", 250}, {c.typed, 212}, {"Cid", 100}});
  auto rows = boardRows(body);
  EXPECT_EQ(rows[1].nome, "Bia");
  EXPECT_EQ(rows[2].position, "3º");
  EXPECT_EQ(rows[2].nome, c.listed);
  EXPECT_EQ(rows[2].pontos, "212");
  EXPECT_EQ(decodeEscapes(rows[2].nome), c.typed);
  EXPECT_EQ(rows[3].nome, "Cid");
  EXPECT_EQ(rows[3].pontos, "100");
}

// "#" and "|" are escaped because they separate rows and fields. "<" is escaped before "!" but
// stays in "<3" and "<b>". "%" is escaped only where it would read as an escape: "a%23" becomes
// "a%2523", which decodes to "a%23" again, while "%2#" becomes "%2%23", where "%2%" is no escape
// and stays.
INSTANTIATE_TEST_SUITE_P(Names, ListedNames,
                         testing::Values(NomeCase{"Zé & Ana = Ñandú", "Zé & Ana = Ñandú"},
                                         NomeCase{"Turma #3", "Turma %233"},
                                         NomeCase{"A|B", "A%7CB"}, NomeCase{"##", "%23%23"},
                                         NomeCase{"x<!DOCTYPE html>", "x%3C!DOCTYPE html>"},
                                         NomeCase{"<3 <b>", "<3 <b>"}, NomeCase{"100%", "100%"},
                                         NomeCase{"50% off", "50% off"}, NomeCase{"a%23", "a%2523"},
                                         NomeCase{"%#", "%%23"}, NomeCase{"%2#", "%2%23"}));

}  // namespace
}  // namespace rank

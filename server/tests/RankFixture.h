#pragma once
// A ranking service per test on the database kind of the test's parameter, with
// the few requests the tests keep making.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "server/tests/RankClient.h"
#include "tests/support/RankService.h"

namespace rank::test {

enum class Backend { Sqlite, Postgres };

std::string backendName(const testing::TestParamInfo<Backend>& info);
void PrintTo(Backend b, std::ostream* os);

/// A name made of a prefix and a number ("P" and 7 make "P7").
std::string numbered(std::string prefix, int n);

class RankFixture : public testing::TestWithParam<Backend> {
 public:
  void SetUp() override;
  void TearDown() override;

  /// Starts a service on this test's database and key. Tests record freely from
  /// 127.0.0.1 unless they pass a --record-limit of their own.
  std::unique_ptr<golvix::test::RankService> start(std::vector<std::string> args = {});

  /// Records an entry; the reply's status, 0 when none came.
  static int record(int port, const std::string& nome, int pontos,
                    const std::string& email = "ana@escola.br",
                    const std::string& numero = "12345");
  /// The board's rows of a listing (five, blank where there is no place).
  static std::vector<BoardRow> board(int port);
  /// The names of the board's rows that are filled, in order, decoded.
  static std::vector<std::string> names(int port);
  /// Every place, best first, as --list prints it: "points<TAB>name" lines.
  std::vector<std::string> everyPlace();

 protected:
  std::string folder_;
  std::string database_;
  std::string keyFile_;
};

}  // namespace rank::test

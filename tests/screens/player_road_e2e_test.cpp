// The real program, driven by a script: register, choose multiplication,
// start, read the instructions, leave; the next run lists the player.

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>

#include "tests/support/TestGame.h"

namespace golvix::test {
namespace {

// Runs the built program twice as a separate process on one data directory and searches the text
// it prints. The first run registers a player and goes on to the instructions; the second types
// nothing, so it can list that player only if the first run stored it. Each run gets its commands
// from a script file, and `jsonText` puts expected words in the form the dump prints them.
std::string runGame(const std::filesystem::path& data, const std::string& script) {
  auto file = data / "script.txt";
  // The temporary stream closes at the end of this statement, so the script is fully written
  // before the program opens it.
  std::ofstream(file) << script;
  std::string cmd = GOLVIX_BINARY;
  // The quotes keep paths with spaces whole, and error output joins the captured text so that a
  // failure can show it.
  cmd += " --headless --data-dir '" + data.string() + "' --script '" + file.string() + "' 2>&1";
  FILE* p = popen(cmd.c_str(), "r");
  if (!p) return "";
  std::string out;
  char buf[8192];
  while (std::size_t n = fread(buf, 1, sizeof buf, p)) out.append(buf, n);
  // Waits for the program to end; anything but a zero status fails the test.
  int status = pclose(p);
  EXPECT_EQ(status, 0) << out.substr(0, 2000);
  return out;
}

// Escapes quotes, backslashes, newlines and tabs; other bytes, accented letters included, pass
// unchanged. A quote becomes a backslash and a quote.
std::string jsonText(const std::string& s) {
  std::string out;
  for (char c : s) {
    if (c == '"' || c == '\\') out += '\\';
    if (c == '\n') {
      out += "\\n";
      continue;
    }
    if (c == '\t') {
      out += "\\t";
      continue;
    }
    out += c;
  }
  return out;
}

TEST(PlayerRoad, RegisterChooseStartAndFindThePlayerNextTime) {
  TempDir data;
  std::string out =
      runGame(data.path(),
              "frames 200\nclick btStart\nframes 3\n"
              "click txtNome\ntype Lia Duarte\nclick txtNumero\ntype 12\n"
              "click txtEmail\ntype lia@escola.br\nclick btnAvancar\nframes 1\n"
              "click btnMultiplicacao\nframes 2\nclick btnStart\nframes 1\ndump\nexit\n");
  std::ifstream in(std::filesystem::path(GOLVIX_DEFAULT_ASSETS) /
                   "textos/instrucoes/parte3_fase1.txt");
  std::stringstream text;
  text << in.rdbuf();
  std::string expected = text.str();
  while (!expected.empty() && expected.back() == '\n') expected.pop_back();
  // The key and both quotes are part of the search, so the whole text has to match, not a piece of
  // it.
  EXPECT_NE(out.find("\"text\":\"" + jsonText(expected) + "\""), std::string::npos)
      << "the instructions of part 3, phase 1 are shown";
  EXPECT_NE(out.find("\"text\":\"Lia Duarte\""), std::string::npos) << "the welcome text";

  std::string next = runGame(data.path(), "frames 200\nclick btStart\nframes 3\ndump\n");
  EXPECT_NE(next.find("mcBarra/texto\",\"name\":\"texto\""), std::string::npos);
  EXPECT_NE(next.find("\"text\":\"Lia Duarte\""), std::string::npos) << "listed on the next run";
}

}  // namespace
}  // namespace golvix::test

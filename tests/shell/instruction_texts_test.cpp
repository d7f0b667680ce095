// The sixteen instruction texts a child reads before each phase. Teachers edit them by hand,
// so what is checked here is their form and the facts every text must keep, not the wording.

#include <gtest/gtest.h>

#include <cstddef>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "platform/display/TextEditor.h"

namespace golvix::test {
namespace {

// Reads each instruction file and checks its encoding, length, blank lines, bullets and required
// words, leaving the rest of the wording free. allTexts pairs each part with each phase, the suite
// turns each pair into a case, and SetUp loads that file into text_ before the test body runs. A
// file that cannot be read gives empty text, which fails SetUp's fatal assertion, so the bodies
// can rely on text_ holding something.
constexpr std::string_view kBullet = "\xE2\x80\xA2";  // U+2022 BULLET
// Both bounds are allowed lengths, in code points and not bytes: "ã" counts once though it may
// take two bytes.
constexpr std::size_t kMinCodepoints = 1397;
constexpr std::size_t kMaxCodepoints = 1729;
constexpr std::size_t kBulletLines = 6;

struct TextCase {
  int part;   ///< 1 addition, 2 subtraction, 3 multiplication, 4 division
  int phase;  ///< 1 to 4, the last one mixing the others
};

std::string fileName(const TextCase& c) {
  return "parte" + std::to_string(c.part) + "_fase" + std::to_string(c.phase) + ".txt";
}

// Failures name the file instead of dumping the struct's bytes.
void PrintTo(const TextCase& c, std::ostream* os) {
  *os << fileName(c);
}

std::filesystem::path textPath(const TextCase& c) {
  return std::filesystem::path(GOLVIX_DEFAULT_ASSETS) / "textos" / "instrucoes" / fileName(c);
}

/// The whole file, byte for byte; empty when it cannot be read.
std::string readAll(const std::filesystem::path& path) {
  // Binary mode keeps any '\r' that a text mode might drop, which the check for LF line ends
  // relies on.
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

/// Lines without their '\n'; a final line end does not start an extra line.
std::vector<std::string> splitLines(std::string_view text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  // "a\n\nb\n" gives "a", "" and "b": after the last '\n' start equals the size and the loop ends.
  // "a\n\n" gives "a" and "", so a blank last line still shows up in lines.back().
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    lines.emplace_back(text.substr(start, end - start));
    start = end + 1;
  }
  return lines;
}

// Counts matches that do not overlap. The search text must not be empty, or the position would
// never move on.
std::size_t occurrences(std::string_view text, std::string_view what) {
  std::size_t n = 0;
  for (std::size_t at = text.find(what); at != std::string_view::npos;
       at = text.find(what, at + what.size()))
    ++n;
  return n;
}

bool isBlankChar(char c) {
  return c == ' ' || c == '\t';
}

class InstructionText : public testing::TestWithParam<TextCase> {
 protected:
  void SetUp() override {
    text_ = readAll(textPath(GetParam()));
    ASSERT_FALSE(text_.empty()) << "missing or empty: " << textPath(GetParam());
  }
  std::string text_;
};

TEST_P(InstructionText, KeepsItsForm) {
  // Fatal, because counting code points makes sense only in valid UTF-8.
  ASSERT_TRUE(platform::utf8::isValid(text_)) << "not UTF-8";
  // Searching backwards from position 0 can match only at the very start, so this is a "starts
  // with" test.
  EXPECT_NE(text_.rfind("\xEF\xBB\xBF", 0), 0u) << "starts with a byte order mark";
  EXPECT_EQ(text_.find('\r'), std::string::npos) << "line ends must be LF only";

  std::size_t length = platform::utf8::codepointCount(text_);
  EXPECT_GE(length, kMinCodepoints);
  EXPECT_LE(length, kMaxCodepoints);

  std::vector<std::string> lines = splitLines(text_);
  ASSERT_FALSE(lines.empty());
  EXPECT_FALSE(lines.front().empty()) << "starts with a blank line";
  EXPECT_FALSE(lines.back().empty()) << "ends with a blank line";

  std::size_t bulletLines = 0;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const std::string& line = lines[i];
    SCOPED_TRACE("line " + std::to_string(i + 1) + ": \"" + line + "\"");
    if (line.empty()) {
      // Of two blank lines in a row the second fails here. A blank first line is let through, as
      // the check before the loop reports it.
      EXPECT_TRUE(i == 0 || !lines[i - 1].empty()) << "paragraphs are separated by one blank line";
      continue;
    }
    // Blank lines have left the loop body by now, so front() and back() have a character to read.
    EXPECT_FALSE(isBlankChar(line.front())) << "starts with a space";
    EXPECT_FALSE(isBlankChar(line.back())) << "ends with a space";
    if (line.starts_with(std::string(kBullet) + "\t")) {
      ++bulletLines;
      // Skips the three bytes of the bullet and the one of the tab.
      std::string_view rest = std::string_view(line).substr(kBullet.size() + 1);
      EXPECT_TRUE(!rest.empty() && !isBlankChar(rest.front()))
          << "a bullet is followed by one tab and then its text";
    }
  }
  EXPECT_EQ(bulletLines, kBulletLines) << "lines starting with a bullet and a tab";
  // A bullet in the middle of a line would make this 7 while bulletLines stayed at 6.
  EXPECT_EQ(occurrences(text_, kBullet), kBulletLines) << "a bullet only starts a bullet line";
}

TEST_P(InstructionText, TellsThePhaseAndTheRulesOfTheCup) {
  const TextCase& c = GetParam();
  // The search is exact, capitals included: "Bronze" alone would not do for "bronze".
  std::vector<std::string_view> words = {"20 pontos", "bronze",  "prata",
                                         "ouro",      "estrela", "ranking"};
  if (c.phase == 1) words.push_back("um minuto");
  // Phase 1 thus needs ten phrases, phases 2 and 3 nine, and phase 4 seven.
  if (c.phase < 4) {
    for (std::string_view w : {"15 segundos", "painel", "quatro"}) words.push_back(w);
  } else {
    words.push_back("mistura");
  }
  for (std::string_view w : words)
    EXPECT_NE(text_.find(w), std::string::npos) << "lacks \"" << w << '"';
}

std::vector<TextCase> allTexts() {
  std::vector<TextCase> cases;
  for (int part = 1; part <= 4; ++part)
    for (int phase = 1; phase <= 4; ++phase) cases.push_back({part, phase});
  return cases;
}

INSTANTIATE_TEST_SUITE_P(Instrucoes, InstructionText, testing::ValuesIn(allTexts()),
                         [](const testing::TestParamInfo<TextCase>& info) {
                           // Part 3, phase 2 becomes "Parte3Fase2"; GoogleTest wants these names
                           // unique and free of blanks and signs.
                           return "Parte" + std::to_string(info.param.part) + "Fase" +
                                  std::to_string(info.param.phase);
                         });

}  // namespace
}  // namespace golvix::test

/*
 * Checks how layoutLines splits text into LineSpans and how caretFromX turns a horizontal position
 * into a byte offset. FakeMeasure replaces a real font with fixed widths, so the expected lines
 * can be worked out by hand, and it counts calls and bytes so the tests can also bound the cost.
 * Spans are half-open byte ranges into the original text; lineTexts cuts them out for comparison.
 * The table covers the breaking rules, and later tests cover offsets, damaged input, long text and
 * the caret.
 */
#include "platform/display/TextLayout.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <string>
#include <vector>

#include "platform/display/TextEditor.h"

namespace platform {
namespace {

/// Every character 10 units wide, a space 5, a tab 20; "AV" kerns 4 units tighter, so a
/// layout that sums characters instead of measuring lines gets it wrong. Counts its work.
struct FakeMeasure {
  // Nothing sets these back to zero, so a test that checks cost needs a fresh measure and must
  // read the counts before measuring anything itself.
  std::size_t calls = 0, bytes = 0;

  double operator()(std::string_view s) {
    ++calls;
    bytes += s.size();
    double w = 0;
    // Steps by codepoint, so ç counts 10 once although it takes two bytes.
    for (std::size_t i = 0; i < s.size(); i = utf8::nextBoundary(s, i)) {
      w += s[i] == ' ' ? 5 : s[i] == '\t' ? 20 : 10;
      // The pair is found only when both letters are in the measured piece. "AVAV AVAV" is 8 * 10
      // + 5 - 4 * 4 = 69 in one piece, but 85 as a sum of single characters.
      if (s.compare(i, 2, "AV") == 0) w -= 4;
    }
    return w;
  }
  MeasureText fn() {
    // Captures this, so the work is counted in this object and not in a copy. The object must
    // outlive the returned function.
    return [this](std::string_view s) { return (*this)(s); };
  }
};

std::vector<std::string> lineTexts(std::string_view text, const std::vector<LineSpan>& spans) {
  std::vector<std::string> out;
  for (const auto& s : spans) out.emplace_back(text.substr(s.begin, s.end - s.begin));
  return out;
}

// SingleAskedToWrap is the contradictory setting, wrap on with multiline off, in which multiline
// wins and the line stays whole.
enum class Mode { Single, SingleAskedToWrap, Multi, Wrap };

struct LayoutCase {
  const char* name;
  Mode mode;
  // Box width in the units of the fake measure; 0 turns wrapping off.
  double width;
  std::string text;
  std::vector<std::string> lines;
};

class LayoutLines : public testing::TestWithParam<LayoutCase> {};

TEST_P(LayoutLines, BreaksAsExpected) {
  const LayoutCase& c = GetParam();
  bool multiline = c.mode == Mode::Multi || c.mode == Mode::Wrap;
  bool wrap = c.mode == Mode::SingleAskedToWrap || c.mode == Mode::Wrap;
  FakeMeasure m;
  // "o gato bebe" is 10 + 5 + 40 + 5 + 40 = 100 and fits a box of 100, as an exact fit counts. In
  // "aaaa    bbbb" the blanks at the wrap belong to neither line. Blanks before a real break stay
  // in the line, even where they make it 55 wide in a box of 50. A word wider than the box breaks
  // between characters, with at least one character on each line, so a box of 5 still gets through
  // "ab".
  auto spans = layoutLines(c.text, multiline, wrap, c.width, m.fn());
  EXPECT_EQ(lineTexts(c.text, spans), c.lines);
}

constexpr Mode kSingle = Mode::Single, kSingleWrapFlag = Mode::SingleAskedToWrap,
               kMulti = Mode::Multi, kWrap = Mode::Wrap;

// Widths with the fake measure: a letter 10, a space 5, a tab 20.
INSTANTIATE_TEST_SUITE_P(
    TextLayout, LayoutLines,
    testing::Values(
        LayoutCase{"SingleLineKeepsBreaks", kSingle, 0, "um\ndois\rtres", {"um\ndois\rtres"}},
        LayoutCase{"SingleLineNeverWraps", kSingleWrapFlag, 20, "o gato bebe", {"o gato bebe"}},
        LayoutCase{"EmptyTextIsOneEmptyLine", kWrap, 100, "", {""}},
        LayoutCase{"EveryKindOfBreak", kMulti, 0, "um\ndois\r\nsó\rum", {"um", "dois", "só", "um"}},
        LayoutCase{"BreakAtEndLeavesEmptyLastLine", kMulti, 0, "golo\n", {"golo", ""}},
        LayoutCase{"EmptyLinesStay", kWrap, 100, "a\n\nb\r\n\r\nc", {"a", "", "b", "", "c"}},
        LayoutCase{
            "WrapsAtLastBlankThatFits", kWrap, 100, "o gato bebe leite", {"o gato bebe", "leite"}},
        LayoutCase{"LineExactlyAsWideAsTheBoxFits", kWrap, 95, "aaaaa bbbb", {"aaaaa bbbb"}},
        LayoutCase{"BlanksAtAWrapAreDropped", kWrap, 60, "aaaa    bbbb", {"aaaa", "bbbb"}},
        LayoutCase{"TabIsABlankAtAWrap", kWrap, 40, "aaa\tbbb", {"aaa", "bbb"}},
        LayoutCase{"TabIsKeptInsideALine", kWrap, 40, "a\tb c", {"a\tb", "c"}},
        LayoutCase{"ParagraphIndentStays", kWrap, 40, "  aa bb\n  cc", {"  aa", "bb", "  cc"}},
        LayoutCase{"BlanksEndingAParagraphHang", kWrap, 50, "aaaa   \nb", {"aaaa   ", "b"}},
        LayoutCase{"LongWordBreaksAnywhere", kWrap, 35, "abcdefghij", {"abc", "def", "ghi", "j"}},
        LayoutCase{"LongWordAfterAShortOne", kWrap, 50, "ab cdefghijkl", {"ab", "cdefg", "hijkl"}},
        LayoutCase{"AccentsAreOneCharacterEach", kWrap, 65, "ação é fácil", {"ação é", "fácil"}},
        LayoutCase{"AccentedWordBreaksAnywhere", kWrap, 30, "çãéçãéç", {"çãé", "çãé", "ç"}},
        LayoutCase{"BoxNarrowerThanALetter", kWrap, 5, "ab", {"a", "b"}},
        LayoutCase{"NoWidthMeansNoWrap", kWrap, 0, "ab cd", {"ab cd"}},
        LayoutCase{"WrapThenBlankLine", kWrap, 30, "aa bb\n\ncc", {"aa", "bb", "", "cc"}},
        LayoutCase{"KernedLineFits", kWrap, 69, "AVAV AVAV", {"AVAV AVAV"}}),
    [](const testing::TestParamInfo<LayoutCase>& info) { return std::string(info.param.name); });

TEST(TextLayout, SpansLeaveOutBreaksAndWrapBlanks) {
  FakeMeasure m;
  // CRLF takes bytes 1 and 2 as one break, so the second line starts at 3. In the wrapped case the
  // two blanks at 2 and 3 fall between the spans, and a break at the end yields an empty span at
  // the text's end.
  EXPECT_EQ(layoutLines("x\r\ny", true, false, 0, m.fn()), (std::vector<LineSpan>{{0, 1}, {3, 4}}));
  EXPECT_EQ(layoutLines("ab  cd", true, true, 30, m.fn()), (std::vector<LineSpan>{{0, 2}, {4, 6}}));
  EXPECT_EQ(layoutLines("a\n", true, false, 0, m.fn()), (std::vector<LineSpan>{{0, 1}, {2, 2}}));
}

TEST(TextLayout, EndlessWidthKeepsParagraphsWhole) {
  FakeMeasure m;
  // Turning a width into a whole number of characters would overflow for infinity and for 1e300,
  // so both are tried. Real breaks still split the text.
  const double endless = std::numeric_limits<double>::infinity();
  EXPECT_EQ(layoutLines("um dois\ntrês", true, true, endless, m.fn()),
            (std::vector<LineSpan>{{0, 7}, {8, 13}}));
  EXPECT_EQ(layoutLines("um dois três quatro", true, true, 1e300, m.fn()).size(), 1u);
}

TEST(TextLayout, DamagedUtf8NeverBreaksInsideABoundaryOrCrashes) {
  FakeMeasure m;
  // A good ç, four damaged bytes, a blank and two emoji. A width of 10 holds one character, which
  // forces a break at nearly every boundary.
  std::string text = "\xC3\xA7\xFF\x80\xE3\x81 \xF0\x9F\x98\x80\xF0\x9F\x98\x80";
  auto spans = layoutLines(text, true, true, 10, m.fn());
  std::size_t covered = 0;
  for (const auto& s : spans) {
    EXPECT_EQ(utf8::floorBoundary(text, s.begin), s.begin);
    EXPECT_EQ(utf8::floorBoundary(text, s.end), s.end);
    // Lines come in order and don't overlap, though a gap is allowed for the blank dropped at a
    // wrap. Ending at the text's size shows that the tail isn't lost.
    EXPECT_LE(covered, s.begin);
    covered = s.end;
  }
  EXPECT_EQ(covered, text.size());
}

/// A long paragraph of varied words, like a lesson's instructions.
std::string longParagraph(std::size_t minBytes) {
  const char* words[] = {"o",       "jogador", "marcou",  "um",  "golo",   "na",
                         "partida", "de",      "futebol", "e",   "a",      "equipa",
                         "somou",   "três",    "pontos",  "à",   "tabela", "multiplicação",
                         "divisão", "é",       "fácil",   "com", "atenção"};
  std::string out;
  // A fixed seed gives the same text on every run. Unsigned arithmetic wraps by definition, and
  // the words are picked from the higher bits because the low bits of such a generator repeat
  // after few steps.
  unsigned seed = 7;
  while (out.size() < minBytes) {
    seed = seed * 1103515245u + 12345u;
    // The blank goes before a word, so the text never ends in one. Now and then it is double, to
    // test wraps at more than one blank.
    if (!out.empty()) out += (seed >> 20) % 9 == 0 ? "  " : " ";
    out += words[(seed >> 16) % std::size(words)];
  }
  return out;
}

TEST(TextLayout, LongParagraphFillsEveryLineAndKeepsEveryWord) {
  std::string text = longParagraph(1700);
  FakeMeasure m;
  const double width = 600;
  auto spans = layoutLines(text, true, true, width, m.fn());
  ASSERT_GT(spans.size(), 20u);
  EXPECT_EQ(spans.front().begin, 0u);
  EXPECT_EQ(spans.back().end, text.size());
  for (std::size_t i = 0; i < spans.size(); ++i) {
    std::string_view all(text);
    std::string_view line = all.substr(spans[i].begin, spans[i].end - spans[i].begin);
    EXPECT_LE(m(line), width) << "line " << i;
    // Stops the test at an empty line.
    ASSERT_FALSE(line.empty());
    if (i + 1 == spans.size()) break;
    // Only the blanks of the wrap are left out, and the next word would not have fitted.
    std::string_view gap = all.substr(spans[i].end, spans[i + 1].begin - spans[i].end);
    EXPECT_FALSE(gap.empty()) << "line " << i;
    EXPECT_EQ(gap.find_first_not_of(' '), std::string_view::npos) << "line " << i;
    std::string_view next = all.substr(spans[i + 1].begin);
    // find returns npos, the largest size, when no blank follows; min then takes the rest of the
    // text as the last word.
    std::size_t nextWord = std::min(next.find(' '), next.size());
    // Measured in one piece from the line's start through the next word, blanks included. If this
    // fitted, the line was broken too early.
    EXPECT_GT(m(all.substr(spans[i].begin, spans[i + 1].begin + nextWord - spans[i].begin)), width)
        << "line " << i;
  }
}

// Each line costs a few measures of about one line of text. Measuring the rest of the
// paragraph per line, or growing a line one character at a time, costs many times more.
TEST(TextLayout, LongParagraphMeasuresLittleMoreThanItsOwnText) {
  std::string text = longParagraph(1700);
  FakeMeasure m;
  auto spans = layoutLines(text, true, true, 600, m.fn());
  // The bounds grow with the text and the number of lines, so they hold for other lengths and fail
  // when the cost per line grows with the paragraph.
  EXPECT_LT(m.bytes, 6 * text.size());
  EXPECT_LT(m.calls, 5 * spans.size());
}

TEST(TextLayout, LongWordMeasuresLittleMoreThanItsOwnText) {
  std::string text;
  // Alternating one-byte and two-byte letters make 1275 bytes for 850 characters, so mixing up
  // bytes and characters would show in the line count.
  for (int i = 0; i < 850; ++i) text += i % 2 ? "a" : "ç";
  FakeMeasure m;
  auto spans = layoutLines(text, true, true, 600, m.fn());
  ASSERT_EQ(spans.size(), 15u);  // 850 characters, 60 to a line
  EXPECT_EQ(utf8::codepointCount(text.substr(spans[0].begin, spans[0].end - spans[0].begin)), 60u);
  EXPECT_LT(m.bytes, 6 * text.size());
  EXPECT_LT(m.calls, 6 * spans.size());
}

// x is measured from the line's left edge, and index is a byte offset into the line, not a
// character number.
struct CaretCase {
  double x;
  std::size_t index;
};

TEST(TextLayout, CaretFromXPicksTheNearestBoundary) {
  // "ação": a 0-10, ç 10-20 (bytes 1-3), ã 20-30 (bytes 3-5), o 30-40.
  const std::string line = "ação";
  // The middle of a character decides: 14 is nearer to 10 and gives byte 1, while 16 is nearer to
  // 20 and gives 3. Exactly halfway, as at 5, goes to the right. Positions outside the line give
  // its nearest end.
  const CaretCase cases[] = {{-5, 0}, {0, 0},  {4, 0},  {5, 1},  {14, 1}, {16, 3},
                             {24, 3}, {26, 5}, {34, 5}, {36, 6}, {40, 6}, {1000, 6}};
  FakeMeasure m;
  for (const auto& c : cases) EXPECT_EQ(caretFromX(line, c.x, m.fn()), c.index) << "x=" << c.x;
  EXPECT_EQ(caretFromX("", 50, m.fn()), 0u);
}

TEST(TextLayout, CaretFromXOnALongLineMeasuresLogarithmically) {
  std::string line(1000, 'x');
  FakeMeasure m;
  // 4321 is 432.1 characters along. Halving 1000 positions takes about 10 steps, so the limit of
  // 16 leaves some slack, while walking along the line would need hundreds of measures.
  EXPECT_EQ(caretFromX(line, 4321, m.fn()), 432u);
  EXPECT_LT(m.calls, 16u);
}

}  // namespace
}  // namespace platform

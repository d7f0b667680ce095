/*
 * Covers the UTF-8 helpers on three levels: decoding codepoints, stepping between boundaries, and
 * grouping codepoints into the characters a reader sees. Damaged bytes run through all three, and
 * each one counts as a character of its own, so that a loop over bad text still moves on. The last
 * tests cover printableOnly, which filters input and can look at the text before it, and isBlank.
 * Offsets are byte offsets throughout, and the expected numbers follow from the encoded sizes of
 * the sample text.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/core/Utf8.h"
#include "platform/display/TextEditor.h"

namespace platform::utf8 {
namespace {

struct DecodeCase {
  const char* name;
  std::string bytes;
  // For damaged bytes this is kReplacement, which a real U+FFFD in the text would give as well;
  // the valid flag tells the two apart.
  char32_t codepoint;
  // Bytes to step over. Damaged input gives 1 however long the sequence claimed to be, so nothing
  // after the bad byte is swallowed.
  std::size_t length;
  bool valid;
};

class Utf8Decode : public testing::TestWithParam<DecodeCase> {};

TEST_P(Utf8Decode, ReadsOneCharacter) {
  const DecodeCase& c = GetParam();
  Decoded d = decode(c.bytes, 0);
  EXPECT_EQ(d.codepoint, c.codepoint);
  EXPECT_EQ(d.length, c.length);
  EXPECT_EQ(d.valid, c.valid);
}

// The invalid rows sit at the edges of the format. C0 80 and E0 80 AF spell 0 and 0x2F in more
// bytes than needed, ED A0 80 would be the surrogate U+D800, and F4 90 80 80 would be 0x110000,
// one past the last codepoint. In C3 followed by z, only C3 is consumed, so the z can be read
// next.
INSTANTIATE_TEST_SUITE_P(
    Utf8, Utf8Decode,
    testing::Values(DecodeCase{"Ascii", "a", U'a', 1, true},
                    DecodeCase{"TwoBytes", "ç", U'ç', 2, true},
                    DecodeCase{"ThreeBytes", "€", U'€', 3, true},
                    DecodeCase{"FourBytes", "\xF0\x9F\x98\x80", 0x1F600, 4, true},
                    DecodeCase{"LastCodepoint", "\xF4\x8F\xBF\xBF", 0x10FFFF, 4, true},
                    DecodeCase{"OverlongTwo", "\xC0\x80", kReplacement, 1, false},
                    DecodeCase{"OverlongThree", "\xE0\x80\xAF", kReplacement, 1, false},
                    DecodeCase{"OverlongFour", "\xF0\x80\x80\xAF", kReplacement, 1, false},
                    DecodeCase{"Surrogate", "\xED\xA0\x80", kReplacement, 1, false},
                    DecodeCase{"PastLastCodepoint", "\xF4\x90\x80\x80", kReplacement, 1, false},
                    DecodeCase{"CutOff", "\xE3\x81", kReplacement, 1, false},
                    DecodeCase{"CutOffBeforeAscii", "\xC3z", kReplacement, 1, false},
                    DecodeCase{"StrayContinuation", "\x80", kReplacement, 1, false},
                    DecodeCase{"NeverALead", "\xFF", kReplacement, 1, false}),
    [](const testing::TestParamInfo<DecodeCase>& info) { return std::string(info.param.name); });

TEST(Utf8, SanitizeReplacesOnlyInvalidBytes) {
  EXPECT_EQ(sanitize("ação"), "ação");
  // One replacement per bad byte, not per broken sequence: E3 81 is the start of one character but
  // gives two.
  EXPECT_EQ(sanitize("a\xFFz\xE3\x81"), "a\uFFFDz\uFFFD\uFFFD");
  // Each of these five bytes is replaced, and the replacements are themselves valid UTF-8.
  EXPECT_TRUE(isValid(sanitize("\xC0\x80\xED\xA0\x80")));
  EXPECT_FALSE(isValid("a\x80"));
}

TEST(Utf8, AppendRoundTripsAndRefusesSurrogates) {
  // One codepoint for each encoded length from 1 to 4, the two-byte and three-byte ones included,
  // and the very last codepoint.
  for (char32_t cp : {U'a', U'ç', U'€', char32_t{0x1F600}, char32_t{0x10FFFF}}) {
    std::string s;
    append(s, cp);
    EXPECT_EQ(decode(s, 0).codepoint, cp);
    EXPECT_EQ(decode(s, 0).length, s.size());
  }
  std::string s;
  // UTF-8 can't carry a surrogate, so append writes U+FFFD; the string stays valid and the caller
  // still gets one character.
  append(s, 0xD800);
  EXPECT_EQ(s, "\uFFFD");
}

TEST(Utf8, CountsCodepointsNotBytes) {
  EXPECT_EQ(codepointCount(""), 0u);
  EXPECT_EQ(codepointCount("ação"), 4u);
  EXPECT_EQ(codepointCount("€\xF0\x9F\x98\x80"), 2u);
  EXPECT_EQ(codepointCount("\xE3\x81"), 2u);  // each damaged byte counts alone
}

TEST(Utf8, BoundariesStepOverWholeCharacters) {
  const std::string s = "aç€\U0001F600b";  // starts at 0 1 3 6 10, size 11
  const std::vector<std::size_t> starts{0, 1, 3, 6, 10, 11};
  std::vector<std::size_t> forward{0}, backward{11};
  // i takes the new boundary inside the call, so the loop ends only if each step moves forward.
  for (std::size_t i = 0; i < s.size();) forward.push_back(i = nextBoundary(s, i));
  // Boundaries are found from the end, and inserting at the front puts them in ascending order for
  // the comparison.
  for (std::size_t i = s.size(); i > 0;) backward.insert(backward.begin(), i = prevBoundary(s, i));
  EXPECT_EQ(forward, starts);
  EXPECT_EQ(backward, starts);
  // Goes two past the end; floorBoundary must bring those offsets back to 11.
  for (std::size_t i = 0; i <= s.size() + 2; ++i) {
    std::size_t f = floorBoundary(s, i);
    EXPECT_LE(f, i);
    EXPECT_TRUE(std::count(starts.begin(), starts.end(), f)) << "index " << i;
  }
  EXPECT_EQ(floorBoundary(s, 8), 6u);
  EXPECT_EQ(nextBoundary(s, 4), 6u);  // from inside a character
  EXPECT_EQ(prevBoundary(s, 0), 0u);
  EXPECT_EQ(nextBoundary(s, 11), 11u);
}

TEST(Utf8, BoundariesOnDamagedTextStepOneByteAtATime) {
  // Four stray continuation bytes at 0 to 3, then ç at 4 and 5. Looking back for a lead byte finds
  // none among the strays, so each is its own boundary, while byte 5 does belong to the lead at 4.
  const std::string s = "\x80\x80\x80\x80\xC3\xA7";  // stray bytes, then ç
  EXPECT_EQ(floorBoundary(s, 3), 3u);
  EXPECT_EQ(nextBoundary(s, 0), 1u);
  EXPECT_EQ(prevBoundary(s, 4), 3u);
  EXPECT_EQ(floorBoundary(s, 5), 4u);
  EXPECT_EQ(prevBoundary(s, 6), 4u);
}

// Family: woman, zero-width joiner, girl. Flag: regional indicators B and R.
const std::string kFamilia = "\U0001F469\u200D\U0001F467";
// Two codepoints of four bytes each that show as one flag; neither half counts as a character when
// they stand together.
const std::string kBandeira = "\U0001F1E7\U0001F1F7";
// A black flag followed by five tag letters and the closing tag: seven codepoints, 28 bytes, one
// character.
const std::string kEscocia =
    "\U0001F3F4\U000E0067\U000E0062\U000E0073\U000E0063\U000E0074\U000E007F";

TEST(Utf8, GraphemesAreWhatAReaderCountsAsCharacters) {
  struct Case {
    const char* name;
    std::string text;
    std::size_t count;
  };
  // The damaged text is written as two literals because a b right after \xFE would be read as
  // another hex digit. Regional indicators group in pairs from the left, which makes four of them
  // two flags and not one long cluster.
  const Case cases[] = {
      {"letters", "Ana", 3},
      {"precomposed accents", "João", 4},
      {"combining accents", "Joa\u0303o", 4},
      {"stacked marks", "e\u0301\u0323", 1},
      {"emoji with a skin tone", "\U0001F44D\U0001F3FD", 1},
      {"joined emoji", kFamilia, 1},
      {"flag", kBandeira, 1},
      {"two flags", kBandeira + kBandeira, 2},
      {"subdivision flag", kEscocia, 1},
      {"keycap", "1\uFE0F\u20E3", 1},
      {"damaged bytes",
       "a\xFF\xFE"
       "b",
       4},
      {"empty", "", 0},
  };
  for (const auto& c : cases) EXPECT_EQ(graphemeCount(c.text), c.count) << c.name;
}

TEST(Utf8, GraphemeStepsNeverSplitACharacter) {
  // The family takes 4 + 3 + 4 bytes from 1 to 12, and e with its accent 1 + 2 from 12 to 15.
  const std::string s = "a" + kFamilia + "e\u0301b";  // clusters at 0 1 12 15, size 16
  EXPECT_EQ(graphemeBoundaries(s), (std::vector<std::size_t>{0, 1, 12, 15, 16}));
  EXPECT_EQ(nextGrapheme(s, 1), 12u);
  // Byte 6 is inside the joiner, which covers 5 to 8, so the start need not be a codepoint
  // boundary. The step still leaves the whole family behind.
  EXPECT_EQ(nextGrapheme(s, 6), 12u) << "from inside the sequence";
  EXPECT_EQ(prevGrapheme(s, 12), 1u);
  EXPECT_EQ(prevGrapheme(s, 14), 12u) << "from between a letter and its accent";
  EXPECT_EQ(floorGrapheme(s, 7), 1u) << "from inside a codepoint of the sequence";
  EXPECT_EQ(floorGrapheme(s, 13), 12u);
  // Offsets past the end come back to the end, and at either end a further step stays put.
  EXPECT_EQ(floorGrapheme(s, 99), 16u);
  EXPECT_EQ(prevGrapheme(s, 0), 0u);
  EXPECT_EQ(nextGrapheme(s, 16), 16u);
}

TEST(Utf8, PrintableOnlyDropsWhatDrawsNothing) {
  struct Case {
    const char* name;
    std::string text, kept;
  };
  // Joiners and selectors depend on their neighbours: U+200D goes between letters but stays
  // between emoji, and U+FE0F stays after a heart or a digit but goes at the start of the text.
  // After a letter the joiner is dropped and the emoji behind it kept. Line feeds pass through, so
  // a caller that doesn't want them must remove them itself.
  const Case cases[] = {
      {"zero-width space", "An\u200Ba", "Ana"},
      {"zero-width joiner between letters", "A\u200Dna", "Ana"},
      {"zero-width non-joiner", "A\u200Cna", "Ana"},
      {"byte-order mark", "\uFEFFAna", "Ana"},
      {"right-to-left override", "Ana\u202Eoãoj", "Anaoãoj"},
      {"direction marks and isolates", "\u200EAna\u200F\u2066x\u2069", "Anax"},
      {"line separator", "Ana\u2028Lu", "AnaLu"},
      {"paragraph separator", "Ana\u2029Lu", "AnaLu"},
      {"soft hyphen", "Ana\u00ADLu", "AnaLu"},
      {"Hangul filler", "\u3164Ana", "Ana"},
      {"combining grapheme joiner", "a\u034Fb", "ab"},
      {"private use", "\uE000Ana", "Ana"},
      {"unassigned and noncharacters", "Ana\u0378\uFFFF", "Ana"},
      {"controls",
       "a\tb\x01"
       "c\u0085d",
       "abcd"},
      {"line feeds are the caller's", "a\nb", "a\nb"},
      {"a selector with nothing before it", "\uFE0FAna", "Ana"},
      {"a joiner after a letter", "a\u200D\U0001F467", "a\U0001F467"},
      {"accents, precomposed or combining", "João Joa\u0303o", "João Joa\u0303o"},
      {"spaces of any width", "a\u00A0b\u3000c", "a\u00A0b\u3000c"},
      {"joined emoji", kFamilia, kFamilia},
      {"skin tone", "\U0001F44D\U0001F3FD", "\U0001F44D\U0001F3FD"},
      {"keycap with its selector", "1\uFE0F\u20E3", "1\uFE0F\u20E3"},
      {"heart with its selector", "\u2764\uFE0F", "\u2764\uFE0F"},
      {"flag", kBandeira, kBandeira},
      {"subdivision flag with its tags", kEscocia, kEscocia},
  };
  for (const auto& c : cases) EXPECT_EQ(printableOnly(c.text), c.kept) << c.name;
}

TEST(Utf8, PrintableOnlyJoinsPiecesToTheTextBefore) {
  // Typing arrives one piece at a time: a joiner finishes the emoji before it.
  EXPECT_EQ(printableOnly("\u200D", "Ana\U0001F469"), "\u200D");
  // The second argument is only context: it decides what the new piece may begin with and isn't
  // part of the result.
  EXPECT_EQ(printableOnly("\u200D\U0001F467", "\U0001F469"), "\u200D\U0001F467");
  EXPECT_EQ(printableOnly("\uFE0F", "\u2764"), "\uFE0F");
  // The same joiner is dropped after a letter, because there is no emoji for it to continue.
  EXPECT_EQ(printableOnly("\u200D", "Ana"), "");
  EXPECT_EQ(printableOnly("\uFE0F", ""), "");
}

TEST(Utf8, BlanksOfEveryWidth) {
  for (char32_t cp : {U' ', U'\u00A0', U'\u2003', U'\u3000', U'\u202F'})
    EXPECT_TRUE(isBlank(cp)) << static_cast<std::uint32_t>(cp);
  // Tabs and zero-width spaces don't count as blanks here, although layoutLines does wrap at a
  // tab. The cast makes a failure print the codepoint as a number.
  for (char32_t cp : {U'a', U'_', U'\t', U'\u200B'})
    EXPECT_FALSE(isBlank(cp)) << static_cast<std::uint32_t>(cp);
}

}  // namespace
}  // namespace platform::utf8

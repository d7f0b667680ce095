#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/display/TextEditor.h"

namespace platform::utf8 {
namespace {

struct DecodeCase {
  const char* name;
  std::string bytes;
  char32_t codepoint;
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
  EXPECT_EQ(sanitize("a\xFFz\xE3\x81"), "a\uFFFDz\uFFFD\uFFFD");
  EXPECT_TRUE(isValid(sanitize("\xC0\x80\xED\xA0\x80")));
  EXPECT_FALSE(isValid("a\x80"));
}

TEST(Utf8, AppendRoundTripsAndRefusesSurrogates) {
  for (char32_t cp : {U'a', U'ç', U'€', char32_t{0x1F600}, char32_t{0x10FFFF}}) {
    std::string s;
    append(s, cp);
    EXPECT_EQ(decode(s, 0).codepoint, cp);
    EXPECT_EQ(decode(s, 0).length, s.size());
  }
  std::string s;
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
  for (std::size_t i = 0; i < s.size();) forward.push_back(i = nextBoundary(s, i));
  for (std::size_t i = s.size(); i > 0;) backward.insert(backward.begin(), i = prevBoundary(s, i));
  EXPECT_EQ(forward, starts);
  EXPECT_EQ(backward, starts);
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
  const std::string s = "\x80\x80\x80\x80\xC3\xA7";  // stray bytes, then ç
  EXPECT_EQ(floorBoundary(s, 3), 3u);
  EXPECT_EQ(nextBoundary(s, 0), 1u);
  EXPECT_EQ(prevBoundary(s, 4), 3u);
  EXPECT_EQ(floorBoundary(s, 5), 4u);
  EXPECT_EQ(prevBoundary(s, 6), 4u);
}

}  // namespace
}  // namespace platform::utf8

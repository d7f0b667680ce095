/*
 * Exercises TextEditor as a text field without a screen: tests set text and limits, send edits and
 * caret moves, and compare text, caret and selection. Typed or pasted text is filtered by
 * printability, the restriction, line mode and maxChars, while setText goes round those limits.
 * Caret, anchor and expected positions are byte offsets into UTF-8, though limits and deletions
 * work on characters as a reader sees them. Edits return true when they changed the text;
 * selectAll and plain caret moves return false.
 */
#include "platform/display/TextEditor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/core/Log.h"

namespace platform {
namespace {

/// An editor holding `text` with the caret at the end, as after the player typed it.
TextEditor editorWith(std::string_view text, bool multiline = false) {
  TextEditor ed;
  // The line mode decides how insertText treats breaks and where home and end stop. setText stores
  // breaks in either mode.
  ed.setMultiline(multiline);
  ed.setText(text);
  return ed;
}

struct RestrictCase {
  // Becomes part of the test's name, where GoogleTest takes letters, digits and underscores, and
  // each must be unique in the suite.
  const char* name;
  // Restriction in the syntax of setRestrict: single characters, ranges with a hyphen, and a
  // backslash before a character meant literally. An empty string restricts nothing.
  std::string allowed;
  // Each string goes in with one insertText call. An accepted one must arrive whole; a refused one
  // must leave nothing behind.
  std::vector<std::string> accepted, refused;
};

class TextEditorRestrict : public testing::TestWithParam<RestrictCase> {};

TEST_P(TextEditorRestrict, TypingKeepsOnlyAcceptedCharacters) {
  const RestrictCase& c = GetParam();
  for (const auto& ch : c.accepted) {
    // A fresh editor per string, so the text afterwards is exactly what this one insertion let
    // through.
    TextEditor ed;
    ed.setRestrict(c.allowed);
    EXPECT_TRUE(ed.insertText(ch)) << "\"" << ch << "\" under \"" << c.allowed << "\"";
    EXPECT_EQ(ed.text(), ch);
  }
  for (const auto& ch : c.refused) {
    TextEditor ed;
    ed.setRestrict(c.allowed);
    EXPECT_FALSE(ed.insertText(ch)) << "\"" << ch << "\" under \"" << c.allowed << "\"";
    EXPECT_EQ(ed.text(), "");
  }
}

// The patterns pass through C++ escaping first, so "!-\\-" reaches the editor as !-\- and means
// the range from ! (0x21) to - (0x2D): + (0x2B) is in, the full stop (0x2E) just outside. In
// "-a-c-" the outer hyphens stand for themselves and the middle one makes a range. à-ÿ covers
// U+00E0 to U+00FF, so the capital Ç (U+00C7) stays out.
INSTANTIATE_TEST_SUITE_P(
    TextEditor, TextEditorRestrict,
    testing::Values(
        RestrictCase{"NameOrEmail",
                     "a-zA-Z0-9_@. ",
                     {"a_b@c.d e", "Z", "0", "9", " "},
                     {"ç", "#", "!", "-", "É"}},
        RestrictCase{"Digits", "0-9", {"0", "5", "9", "0123456789"}, {"a", "-", " ", "½"}},
        RestrictCase{"EscapedHyphen", "0-9\\-", {"-", "7"}, {"a", "\\"}},
        RestrictCase{"HyphenAtTheEdgesIsLiteral", "-a-c-", {"-", "a", "b", "c"}, {"d"}},
        RestrictCase{"EscapedBackslash", "a\\\\", {"\\", "a"}, {"b"}},
        RestrictCase{"EscapedRangeEnd", "!-\\-", {"!", "+", "-"}, {"."}},
        RestrictCase{"UnicodeRange", "a-zà-ÿ", {"ç", "ã", "é", "ÿ", "q"}, {"Ç", "€"}},
        RestrictCase{"AstralCharacters", "\U0001F600-\U0001F64F", {"\U0001F600"}, {"a"}},
        RestrictCase{"EmptyTakesEverything", "", {"ç#!", "€", "\U0001F600"}, {}},
        RestrictCase{"ControlCharactersNeverGetIn", "", {}, {"\t", "\x01", "\x7F", "\n"}}),
    [](const testing::TestParamInfo<RestrictCase>& info) { return std::string(info.param.name); });

TEST(TextEditor, BackwardsRangeIsTakenReversedWithAWarning) {
  // Static storage lets the sink lambda reach the list without a capture. It also outlives the
  // test body, so it is cleared first in case the test is repeated in one process.
  static std::vector<std::string> warnings;
  warnings.clear();
  setLogSink([](LogLevel level, std::string_view line) {
    // Other levels are ignored, so an informational line can't disturb the count.
    if (level == LogLevel::Warn) warnings.emplace_back(line);
  });
  TextEditor ed;
  ed.setRestrict("9-0");
  // The sink is global state. Resetting it here, before the expectations, keeps later log lines
  // out of the list, so the count covers building the editor and setRestrict.
  setLogSink(nullptr);
  EXPECT_TRUE(ed.accepts(U'5'));
  EXPECT_FALSE(ed.accepts(U'a'));
  EXPECT_EQ(warnings.size(), 1u);
}

TEST(TextEditor, PasteIntoDigitsOnlyFieldKeepsOnlyDigits) {
  TextEditor ed;
  ed.setRestrict("0-9");
  // The tab, the ç and the line feed go as well as the letters, leaving 2, 1, 9, 8, 7, 0. One
  // acceptable character is enough for the edit to count.
  EXPECT_TRUE(ed.insertText("tel: 21-98\t7ç\n0"));
  EXPECT_EQ(ed.text(), "219870");
  EXPECT_EQ(ed.caret(), 6u);
}

TEST(TextEditor, LineBreaksArePastedOnlyIntoMultilineFields) {
  TextEditor single;
  // The three kinds of break are LF, CRLF and CR. A single-line field drops them without putting a
  // space in their place, so the neighbours join.
  EXPECT_TRUE(single.insertText("a\nb\r\nc\rd"));
  EXPECT_EQ(single.text(), "abcd");

  TextEditor multi;
  multi.setMultiline(true);
  multi.setRestrict("0-9");  // a restriction still lets Enter through
  // CRLF becomes one line feed, not two, and a lone CR is turned into a line feed, so the stored
  // text has a single kind of break.
  EXPECT_TRUE(multi.insertText("1\n2\r\n3\r4"));
  EXPECT_EQ(multi.text(), "1\n2\n3\n4");
}

TEST(TextEditor, InvalidBytesInInputAreDropped) {
  TextEditor ed;
  // 0xFF never occurs in UTF-8, and 0xC3 starts a two-byte character that ends too soon. Typing
  // drops such bytes, while setText puts U+FFFD in their place.
  EXPECT_TRUE(ed.insertText("a\xFFz\xC3"));
  EXPECT_EQ(ed.text(), "az");
  // Nothing is left after the damaged bytes go, so there is no edit to report.
  EXPECT_FALSE(ed.insertText("\x80\x80"));
}

TEST(TextEditor, MaxCharsCountsCharactersAsAReaderSeesThem) {
  const std::string familia = "\U0001F469\u200D\U0001F467";  // one character, three codepoints
  struct Case {
    const char* name;
    std::string before;
    int maxChars;
    std::string typed, after;
  };
  // The limit applies to the text as it would be after the insertion, not to the number of
  // codepoints typed. A combining accent after "abe" keeps the count at 3 and gets in; a joined
  // emoji after "abc" would make 4 and is refused whole, not cut to its first part. Two flags are
  // four regional indicators that pair up, so with one place left exactly one pair fits.
  const Case cases[] = {
      {"accented letters", "", 3, "ãçé", "ãçé"},
      {"a paste is cut to the room left", "ab", 4, "cdef", "abcd"},
      {"a full field takes no more", "ãçé", 3, "x", "ãçé"},
      {"an emoji sequence fits whole", "ab", 3, familia + "x", "ab" + familia},
      {"or not at all", "abc", 3, familia, "abc"},
      {"a skin tone joins its hand", "ab", 3, "\U0001F44D\U0001F3FDx", "ab\U0001F44D\U0001F3FD"},
      {"a flag is one", "ab", 3, "\U0001F1E7\U0001F1F7\U0001F1E7\U0001F1F7",
       "ab\U0001F1E7\U0001F1F7"},
      {"combining accents go with their letter", "ab", 3, "e\u0301e", "abe\u0301"},
      {"an accent typed at the limit joins the last letter", "abe", 3, "\u0301", "abe\u0301"},
      {"a joiner typed at the limit continues the emoji", "ab\U0001F469", 3, "\u200D",
       "ab\U0001F469\u200D"},
      {"and so does the emoji after it", "ab\U0001F469\u200D", 3, "\U0001F467", "ab" + familia},
  };
  for (const auto& c : cases) {
    TextEditor ed = editorWith(c.before);
    ed.setMaxChars(c.maxChars);
    // The return value must agree with what happened to the text: false for the cases where before
    // and after are equal.
    EXPECT_EQ(ed.insertText(c.typed), c.after != c.before) << c.name;
    EXPECT_EQ(ed.text(), c.after) << c.name;
    // The caret ends behind the inserted text, counted in bytes: "ãçé" gives 6, not 3.
    EXPECT_EQ(ed.caret(), c.after.size()) << c.name;
  }
}

TEST(TextEditor, OnlyPrintableCharactersGetIn) {
  struct Case {
    const char* name;
    std::string typed, kept;
  };
  const Case cases[] = {
      {"zero-width space", "An\u200Ba", "Ana"},
      {"byte-order mark", "\uFEFFAna", "Ana"},
      {"right-to-left override", "Ana\u202Eairam", "Anaairam"},
      {"line and paragraph separators", "Ana\u2028Lu\u2029z", "AnaLuz"},
      {"emoji keep their joiners", "Ana \U0001F469\u200D\U0001F467",
       "Ana \U0001F469\u200D\U0001F467"},
  };
  for (const auto& c : cases) {
    TextEditor pasted;
    EXPECT_TRUE(pasted.insertText(c.typed)) << c.name;
    EXPECT_EQ(pasted.text(), c.kept) << c.name;
    TextEditor typed;  // one codepoint after another, as some keyboards send them
    // Steps from one codepoint start to the next. The results aren't checked, since a call
    // carrying only a zero-width space is refused. The family emoji shows why context matters: its
    // joiner arrives alone and must be kept because of the emoji already in the field.
    for (std::size_t i = 0; i < c.typed.size(); i = utf8::nextBoundary(c.typed, i))
      typed.insertText(std::string_view(c.typed).substr(i, utf8::nextBoundary(c.typed, i) - i));
    EXPECT_EQ(typed.text(), c.kept) << c.name << ", typed";
  }
  TextEditor ed = editorWith("Ana");
  EXPECT_FALSE(ed.insertText("\u202E\u200B")) << "nothing printable: no edit";
  EXPECT_EQ(ed.text(), "Ana");
  EXPECT_FALSE(ed.accepts(U'\u2028'));
  // accepts sees one codepoint without its surroundings, so it can't turn a joiner down;
  // insertText makes the final decision.
  EXPECT_TRUE(ed.accepts(U'\u200D')) << "a joiner is judged by the character it stands in";
}

TEST(TextEditor, DeletingTakesAWholeCharacterAsAReaderSeesIt) {
  // The bytes are 1 for the letter, 11 for the family (4 + 3 + 4) and 3 for e with its accent. Two
  // backspaces therefore remove 3 and then 11.
  TextEditor ed = editorWith("a\U0001F469\u200D\U0001F467e\u0301");
  EXPECT_TRUE(ed.backspace());
  EXPECT_EQ(ed.text(), "a\U0001F469\u200D\U0001F467") << "the letter with its accent";
  EXPECT_TRUE(ed.backspace());
  EXPECT_EQ(ed.text(), "a") << "the whole family";
  TextEditor fwd = editorWith("\U0001F1E7\U0001F1F7x");
  // With false as second argument setCaret moves the anchor along and leaves no selection; with
  // true the anchor stays and the range up to the caret is selected.
  fwd.setCaret(0, false);
  EXPECT_TRUE(fwd.deleteForward());
  EXPECT_EQ(fwd.text(), "x") << "the whole flag";
}

TEST(TextEditor, RefusedCharactersDoNotUseUpMaxChars) {
  TextEditor ed;
  ed.setRestrict("0-9");
  ed.setMaxChars(3);
  // The restriction comes before the limit: 1234 is left of the input and cut to 123. Counting
  // first would have kept only "a1b" and then the 1.
  EXPECT_TRUE(ed.insertText("a1b2c3d4"));
  EXPECT_EQ(ed.text(), "123");
}

TEST(TextEditor, TypingReplacesTheSelection) {
  TextEditor ed = editorWith("golo");
  ed.setCaret(1, false);
  ed.setCaret(3, true);
  EXPECT_EQ(ed.selectedText(), "ol");
  EXPECT_TRUE(ed.insertText("ã"));
  EXPECT_EQ(ed.text(), "gão");
  // The new text starts at byte 1 and ã takes two bytes, so the caret stands at 3, before the o.
  EXPECT_EQ(ed.caret(), 3u);
  EXPECT_FALSE(ed.hasSelection());
}

TEST(TextEditor, SelectionMakesRoomUnderMaxChars) {
  TextEditor ed = editorWith("abcd");
  ed.setMaxChars(4);
  ed.setCaret(3, false);
  ed.setCaret(1, true);  // "bc", selected right to left
  // The two selected characters count as free: 4 - 2 leaves two in place, so x and y fit and z is
  // cut. The result is the same as for a selection made left to right.
  EXPECT_TRUE(ed.insertText("xyz"));
  EXPECT_EQ(ed.text(), "axyd");
}

TEST(TextEditor, RefusedTypingLeavesTheSelectionAlone) {
  TextEditor ed = editorWith("123");
  ed.setRestrict("0-9");
  ed.selectAll();
  // Filtering has to come before the selection is removed; otherwise a refused key would erase the
  // field.
  EXPECT_FALSE(ed.insertText("x"));
  EXPECT_EQ(ed.text(), "123");
  EXPECT_EQ(ed.selectedText(), "123");
}

TEST(TextEditor, SelectAllThenDeleteEmptiesTheField) {
  // With a selection both delete keys do the same thing, whatever side the caret is on.
  for (bool forward : {false, true}) {
    TextEditor ed = editorWith("três golos");
    EXPECT_FALSE(ed.selectAll());
    EXPECT_EQ(ed.selectedText(), "três golos");
    EXPECT_TRUE(forward ? ed.deleteForward() : ed.backspace());
    EXPECT_EQ(ed.text(), "");
    EXPECT_EQ(ed.caret(), 0u);
    // On an empty field neither key has anything to remove, so both report no edit.
    EXPECT_FALSE(forward ? ed.deleteForward() : ed.backspace());
  }
}

TEST(TextEditor, DeletingRemovesWholeMultibyteCharacters) {
  TextEditor ed = editorWith("pão\U0001F600");
  EXPECT_TRUE(ed.backspace());
  EXPECT_EQ(ed.text(), "pão");
  EXPECT_TRUE(ed.backspace());
  EXPECT_EQ(ed.text(), "pã");
  EXPECT_TRUE(ed.backspace());
  EXPECT_EQ(ed.text(), "p");
  EXPECT_EQ(ed.caret(), 1u);

  TextEditor fwd = editorWith("ação");
  // Byte 1 is where the two-byte ç begins; deleting forward takes both bytes and leaves the caret
  // there.
  fwd.setCaret(1, false);
  EXPECT_TRUE(fwd.deleteForward());
  EXPECT_EQ(fwd.text(), "aão");
  fwd.setCaret(fwd.text().size(), false);
  EXPECT_FALSE(fwd.deleteForward());
  fwd.setCaret(0, false);
  EXPECT_FALSE(fwd.backspace());
}

TEST(TextEditor, CaretMovesNeverLandInsideACharacter) {
  TextEditor ed = editorWith("aç€\U0001F600b");
  const std::vector<std::size_t> starts{0, 1, 3, 6, 10, 11};
  ed.home(false);
  std::vector<std::size_t> right{ed.caret()};
  // Six steps over five characters: the last one starts at the edge and must leave the caret where
  // it is.
  for (int i = 0; i < 6; ++i) {
    EXPECT_FALSE(ed.moveRight(false));
    right.push_back(ed.caret());
  }
  EXPECT_EQ(right, (std::vector<std::size_t>{0, 1, 3, 6, 10, 11, 11}));
  std::vector<std::size_t> left{ed.caret()};
  for (int i = 0; i < 6; ++i) {
    EXPECT_FALSE(ed.moveLeft(false));
    left.push_back(ed.caret());
  }
  EXPECT_EQ(left, (std::vector<std::size_t>{11, 10, 6, 3, 1, 0, 0}));
  // Runs past the text, which ends at 11, to cover offsets inside characters and beyond the end
  // alike.
  for (std::size_t i = 0; i <= 20; ++i) {
    ed.setCaret(i, false);
    EXPECT_TRUE(std::count(starts.begin(), starts.end(), ed.caret())) << "index " << i;
    // An offset that isn't a character start goes down to the one before, never up, and one past
    // the end becomes the end.
    EXPECT_LE(ed.caret(), std::min<std::size_t>(i, 11));
  }
  // Byte 8 lies inside the emoji at 6 to 10.
  ed.setCaret(8, false);
  EXPECT_EQ(ed.caret(), 6u);
}

TEST(TextEditor, ShiftExtendsAndPlainMovesCollapseTheSelection) {
  TextEditor ed = editorWith("golo");
  ed.setCaret(1, false);
  ed.moveRight(true);
  ed.moveRight(true);
  EXPECT_EQ(ed.anchor(), 1u);
  EXPECT_EQ(ed.selectedText(), "ol");
  // A plain move with a selection only collapses it to the side of the move. The caret goes from 3
  // to the selection's left end at 1, not to 2.
  ed.moveLeft(false);
  EXPECT_EQ(ed.caret(), 1u);
  EXPECT_FALSE(ed.hasSelection());

  ed.end(true);
  EXPECT_EQ(ed.selectedText(), "olo");
  ed.moveRight(false);  // to the right end, not one past it
  EXPECT_EQ(ed.caret(), 4u);
  // The plain move before it brought the anchor to 4 as well, so extending to the start selects
  // the whole word.
  ed.home(true);
  EXPECT_EQ(ed.selectedText(), "golo");
}

TEST(TextEditor, HomeAndEndStayOnTheLineInMultilineFields) {
  TextEditor ed = editorWith("um\ndois\ntrês", true);
  // The lines take bytes 0-2, 3-7 and 8-13, with a line feed at 2 and at 7. Home and end stop next
  // to the breaks, so from 5 they reach 3 and 7.
  ed.setCaret(5, false);  // inside "dois"
  ed.home(false);
  EXPECT_EQ(ed.caret(), 3u);
  ed.end(false);
  EXPECT_EQ(ed.caret(), 7u);
  ed.setCaret(3, false);  // already at the line's start
  ed.home(false);
  EXPECT_EQ(ed.caret(), 3u);

  TextEditor single = editorWith("um\ndois");  // text from code may hold a break
  single.setCaret(5, false);
  // Without multiline the break is an ordinary character to home, which goes to the start of the
  // text.
  single.home(false);
  EXPECT_EQ(single.caret(), 0u);
}

TEST(TextEditor, ReadOnlyRefusesEditsButStillSelects) {
  TextEditor ed = editorWith("placar");
  ed.setReadOnly(true);
  EXPECT_FALSE(ed.insertText("x"));
  EXPECT_FALSE(ed.backspace());
  ed.setCaret(0, false);
  EXPECT_FALSE(ed.deleteForward());
  ed.moveRight(true);
  ed.moveRight(true);
  EXPECT_EQ(ed.selectedText(), "pl");
  // Having a selection makes no difference: read-only also refuses the delete that would remove
  // it.
  EXPECT_FALSE(ed.backspace());
  ed.selectAll();
  EXPECT_EQ(ed.selectedText(), "placar");
  EXPECT_EQ(ed.text(), "placar");
}

TEST(TextEditor, SetTextIsNotAnEdit) {
  TextEditor ed;
  ed.setRestrict("0-9");
  ed.setMaxChars(2);
  ed.setReadOnly(true);
  // This text breaks all three limits at once, yet it is stored unchanged, line feed included.
  ed.setText("Gol de placa!\n");
  EXPECT_EQ(ed.text(), "Gol de placa!\n");
  EXPECT_EQ(ed.caret(), ed.text().size());
  EXPECT_FALSE(ed.hasSelection());

  ed.setReadOnly(false);
  EXPECT_FALSE(ed.insertText("1"));  // already past maxChars
  // Removing is allowed while the text is over the limit and holds refused characters; otherwise
  // the player could not shorten it.
  EXPECT_TRUE(ed.backspace());
  EXPECT_EQ(ed.text(), "Gol de placa!");
}

TEST(TextEditor, SetTextRepairsDamagedUtf8) {
  TextEditor ed;
  ed.setText("a\xFFz");
  EXPECT_EQ(ed.text(), "a\uFFFDz");
  // The replacement character takes three bytes where the bad one took one, so the caret must
  // follow the repaired length of 5, not the given length of 3.
  EXPECT_EQ(ed.caret(), ed.text().size());
}

}  // namespace
}  // namespace platform

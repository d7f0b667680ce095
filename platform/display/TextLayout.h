#pragma once
// Breaking a text field's UTF-8 text into lines, and finding the caret under a
// click. Widths come from the caller's measure, so no font is needed here.

#include <cstddef>
#include <functional>
#include <string_view>
#include <vector>

namespace platform {

/// Width of one run of UTF-8 text, in the units maxWidth is given in.
using MeasureText = std::function<double(std::string_view)>;

/// One laid-out line: bytes [begin, end) of the text. The span never holds the line
/// break, nor the blanks where a wrap happened.
struct LineSpan {
  std::size_t begin, end;
  friend bool operator==(const LineSpan&, const LineSpan&) = default;
};

/// Lines of `utf8` as a field shows them.
///
/// Single-line: one line holding all of the text ("\n" and "\r" in it show as blanks).
/// Multi-line: a new line at each "\n", "\r\n" or lone "\r"; a break at the very end leaves
/// an empty last line for the caret. With `wrap`, a paragraph is broken at the last blank
/// (space or tab) that fits in `maxWidth`; a word wider than that is broken between
/// characters; blanks where a wrap happens are left out of both lines, while blanks at the
/// end of a paragraph stay on its last line. A `maxWidth` that is not positive means no wrap.
/// Never returns an empty list.
std::vector<LineSpan> layoutLines(std::string_view utf8, bool multiline, bool wrap, double maxWidth,
                                  const MeasureText& measure);

/// Byte index in `line` of the character boundary nearest to `x` (0 = the line's left
/// edge), for putting the caret where the player clicked.
std::size_t caretFromX(std::string_view line, double x, const MeasureText& measure);

}  // namespace platform

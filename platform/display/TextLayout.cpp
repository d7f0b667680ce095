#include "platform/display/TextLayout.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <string>

#include "platform/display/TextEditor.h"

namespace platform {
namespace {

constexpr std::size_t kNone = std::string_view::npos;

bool isBlank(char c) {
  return c == ' ' || c == '\t';
}

/// Places a line may end at, found on demand from its start: either the ends of words or
/// every character boundary (for a word too long to fit).
class BreakList {
 public:
  BreakList(std::string_view text, std::size_t from, std::size_t to, bool words)
      : text_(text), scan_(from), to_(to), words_(words) {}

  /// The i-th place, or kNone past the last.
  std::size_t at(std::size_t i) {
    while (found_.size() <= i && scan_ < to_) {
      if (words_) {
        while (scan_ < to_ && isBlank(text_[scan_])) ++scan_;
        if (scan_ == to_) break;
        while (scan_ < to_ && !isBlank(text_[scan_])) ++scan_;
      } else {
        scan_ = std::min(to_, utf8::nextBoundary(text_, scan_));
      }
      found_.push_back(scan_);
    }
    return i < found_.size() ? found_[i] : kNone;
  }

  /// Index of the last place at or before byte `target` (0 if none).
  std::size_t indexNear(std::size_t target) {
    std::size_t i = 0;
    while (true) {
      std::size_t next = at(i + 1);
      if (next == kNone || next > target) return i;
      ++i;
    }
  }

 private:
  std::string_view text_;
  std::size_t scan_, to_;
  bool words_;
  std::vector<std::size_t> found_;
};

/// Measures candidate lines from one start and learns the text's bytes per unit of
/// width, so the next line's end can be guessed before anything is measured.
class Fitter {
 public:
  Fitter(std::string_view text, double maxWidth, const MeasureText& measure)
      : text_(text), maxWidth_(maxWidth), measure_(measure) {}

  void startLine(std::size_t begin) { begin_ = begin; }

  bool fits(std::size_t end) {
    std::string_view run = text_.substr(begin_, end - begin_);
    double w = measure_(run);
    if (w > 0 && std::isfinite(w)) {
      bytes_ += static_cast<double>(run.size());
      width_ += w;
    }
    return w <= maxWidth_ + 1e-9 * std::max(1.0, maxWidth_);
  }

  /// Byte where a line from the current start is likely to end.
  std::size_t guessEnd() const {
    if (width_ <= 0) return begin_;
    double bytes = std::min(maxWidth_ * bytes_ / width_, static_cast<double>(text_.size()));
    return begin_ + static_cast<std::size_t>(bytes);
  }

  /// Index of the last place in `breaks` that fits, or -1 when even the first does not.
  /// Gallops from the guess and then halves, so a good guess costs two measures and a
  /// bad one only a few more, each of about one line of text.
  std::ptrdiff_t lastFitting(BreakList& breaks) {
    auto fitsAt = [&](std::ptrdiff_t i) {
      std::size_t p = breaks.at(static_cast<std::size_t>(i));
      return p != kNone && fits(p);
    };
    auto guess = static_cast<std::ptrdiff_t>(breaks.indexNear(guessEnd()));
    std::ptrdiff_t lo, hi;  // lo fits (or is -1), hi does not (or is past the last)
    if (fitsAt(guess)) {
      lo = guess;
      for (std::ptrdiff_t step = 1;; step *= 2) {
        hi = lo + step;
        if (!fitsAt(hi)) break;
        lo = hi;
      }
    } else {
      hi = guess;
      for (std::ptrdiff_t step = 1;; step *= 2) {
        lo = hi - step;
        if (lo < 0) {
          lo = -1;
          break;
        }
        if (fitsAt(lo)) break;
        hi = lo;
      }
    }
    while (hi - lo > 1) {
      std::ptrdiff_t mid = lo + (hi - lo) / 2;
      if (fitsAt(mid))
        lo = mid;
      else
        hi = mid;
    }
    return lo;
  }

 private:
  std::string_view text_;
  double maxWidth_;
  const MeasureText& measure_;
  std::size_t begin_ = 0;
  double bytes_ = 0, width_ = 0;
};

/// End of the longest run of whole characters from `start` that fits, at most `to`; at
/// least one character, so the layout always moves on.
std::size_t fitLetters(std::string_view text, std::size_t start, std::size_t to, Fitter& fitter) {
  BreakList chars(text, start, to, false);
  std::ptrdiff_t fit = fitter.lastFitting(chars);
  return chars.at(fit >= 0 ? static_cast<std::size_t>(fit) : 0);
}

void wrapParagraph(std::string_view text, std::size_t begin, std::size_t end, Fitter& fitter,
                   std::vector<LineSpan>& out) {
  std::size_t start = begin;
  while (true) {
    fitter.startLine(start);
    BreakList words(text, start, end, true);
    if (words.at(0) == kNone) break;  // nothing but blanks left: they stay on the line
    std::size_t firstWord = words.at(0), lineEnd = kNone;
    // Measuring a very long first word whole, line after line, would cost the square of
    // its length; a word over twice the expected line is tried letter by letter first.
    if (firstWord - start > 2 * (fitter.guessEnd() - start))
      lineEnd = fitLetters(text, start, firstWord, fitter);
    if (lineEnd == kNone || lineEnd == firstWord) {
      std::ptrdiff_t fit = fitter.lastFitting(words);
      lineEnd = fit >= 0 ? words.at(static_cast<std::size_t>(fit))
                         : fitLetters(text, start, firstWord, fitter);
    }
    std::size_t next = lineEnd;
    while (next < end && isBlank(text[next])) ++next;
    if (next == end) break;
    out.push_back({start, lineEnd});
    start = next;
  }
  out.push_back({start, end});
}

}  // namespace

std::vector<LineSpan> layoutLines(std::string_view utf8, bool multiline, bool wrap, double maxWidth,
                                  const MeasureText& measure) {
  if (!multiline) return {{0, utf8.size()}};
  std::vector<LineSpan> out;
  bool wrapping = wrap && maxWidth > 0 && measure;
  Fitter fitter(utf8, maxWidth, measure);
  std::size_t begin = 0;
  while (true) {
    std::size_t end = std::min(utf8.size(), utf8.find_first_of("\r\n", begin));
    if (wrapping)
      wrapParagraph(utf8, begin, end, fitter, out);
    else
      out.push_back({begin, end});
    if (end == utf8.size()) break;
    begin = end + (utf8.compare(end, 2, "\r\n") == 0 ? 2 : 1);
  }
  return out;
}

std::size_t caretFromX(std::string_view line, double x, const MeasureText& measure) {
  if (line.empty() || !(x > 0) || !measure) return 0;
  std::vector<std::size_t> stops{0};
  for (std::size_t i = 0; i < line.size();) stops.push_back(i = utf8::nextBoundary(line, i));
  std::vector<double> widths(stops.size(), -1);
  widths[0] = 0;
  auto widthAt = [&](std::size_t k) {
    if (widths[k] < 0) widths[k] = measure(line.substr(0, stops[k]));
    return widths[k];
  };
  std::size_t last = stops.size() - 1;
  if (widthAt(last) <= x) return line.size();
  // The first stop at or right of x; the caret goes to it or to the stop before.
  std::size_t lo = 0, hi = last;
  while (hi - lo > 1) {
    std::size_t mid = lo + (hi - lo) / 2;
    if (widthAt(mid) >= x)
      hi = mid;
    else
      lo = mid;
  }
  double left = widthAt(hi - 1), right = widthAt(hi);
  return x - left < right - x ? stops[hi - 1] : stops[hi];
}

}  // namespace platform

/*
 * Decodes, repairs and cuts UTF-8 text on two levels. The codepoint level rests on decode, which
 * reports a damaged byte as a character one byte long, so a loop that advances by its length gets
 * to the end of any text. The grapheme level asks ICU for boundaries through one iterator per
 * thread and falls back to codepoints when ICU gives none. That iterator is shared state: each use
 * sets it on its own text and must be done with it before another text is set. printableOnly
 * combines both, cutting clusters first and then judging the codepoints inside them.
 */
#include "platform/core/Utf8.h"

#include <unicode/ubrk.h>
#include <unicode/uchar.h>
#include <unicode/utext.h>

#include <algorithm>

namespace platform {
namespace utf8 {
namespace {
bool isContinuation(unsigned char b) {
  return (b & 0xC0) == 0x80;
}

/// ICU's grapheme rules over one text at a time, kept open per thread: opening
/// them costs far more than a use.
class Graphemes {
 public:
  ~Graphemes() {
    if (breaker_) ubrk_close(breaker_);
    if (text_) utext_close(text_);
  }
  /// The iterator set on `s`, or null when ICU cannot serve (then codepoints count).
  UBreakIterator* over(std::string_view s) {
    // The breaker is opened once and then only moved to new text. The view is not copied, so `s`
    // must stay alive and unchanged while the iterator is in use.
    UErrorCode status = U_ZERO_ERROR;
    if (!breaker_) {
      breaker_ = ubrk_open(UBRK_CHARACTER, "", nullptr, 0, &status);
      if (U_FAILURE(status)) {
        breaker_ = nullptr;
        return nullptr;
      }
    }
    status = U_ZERO_ERROR;
    // Passing the old text_ back lets ICU reuse it instead of allocating another. An empty view
    // may hold a null pointer, hence the literal.
    text_ =
        utext_openUTF8(text_, s.empty() ? "" : s.data(), static_cast<int64_t>(s.size()), &status);
    if (U_SUCCESS(status)) ubrk_setUText(breaker_, text_, &status);
    return U_SUCCESS(status) ? breaker_ : nullptr;
  }

 private:
  UBreakIterator* breaker_ = nullptr;
  UText* text_ = nullptr;
};

UBreakIterator* graphemesOver(std::string_view s) {
  thread_local Graphemes graphemes;
  return graphemes.over(s);
}

// UBRK_DONE is negative; cast straight to size_t it would become a huge index.
std::size_t boundaryAt(int32_t at, std::size_t fallback) {
  return at == UBRK_DONE ? fallback : static_cast<std::size_t>(at);
}

bool isVariationSelector(char32_t cp) {
  return (cp >= 0xFE00 && cp <= 0xFE0F) || (cp >= 0xE0100 && cp <= 0xE01EF);
}
bool isEmojiGlue(char32_t cp) {
  return cp == 0x200D || (cp >= 0xE0020 && cp <= 0xE007F);  // joiner, tags
}
}  // namespace

Decoded decode(std::string_view s, std::size_t i) {
  if (i >= s.size()) return {kReplacement, 0, false};
  auto byte = [&](std::size_t k) { return static_cast<unsigned char>(s[i + k]); };
  const Decoded bad{kReplacement, 1, false};
  unsigned char b0 = byte(0);
  if (b0 < 0x80) return {b0, 1, true};
  std::size_t len;
  char32_t cp;
  // The allowed range of the second byte rules out overlong forms, surrogates and
  // values past U+10FFFF in one check.
  unsigned char lo = 0x80, hi = 0xBF;
  // C0 and C1 could only start overlong forms, and F5 and above only values past U+10FFFF, so they
  // end in the last branch together with stray continuation bytes.
  if (b0 >= 0xC2 && b0 <= 0xDF) {
    len = 2, cp = b0 & 0x1F;
  } else if (b0 >= 0xE0 && b0 <= 0xEF) {
    len = 3, cp = b0 & 0x0F;
    // E0 80 80 would spell U+0000 in three bytes; the first value that needs three, U+0800, is E0
    // A0 80. Likewise ED A0 80 would be the surrogate U+D800.
    if (b0 == 0xE0) lo = 0xA0;
    if (b0 == 0xED) hi = 0x9F;
  } else if (b0 >= 0xF0 && b0 <= 0xF4) {
    len = 4, cp = b0 & 0x07;
    if (b0 == 0xF0) lo = 0x90;
    if (b0 == 0xF4) hi = 0x8F;
  } else {
    return bad;
  }
  if (s.size() - i < len) return bad;
  if (byte(1) < lo || byte(1) > hi) return bad;
  for (std::size_t k = 1; k < len; ++k) {
    if (!isContinuation(byte(k))) return bad;
    // Each continuation byte adds six bits: E2 82 AC starts as 2, becomes 0x82, then 0x20AC.
    cp = (cp << 6) | (byte(k) & 0x3F);
  }
  return {cp, len, true};
}

void append(std::string& out, char32_t cp) {
  if ((cp >= 0xD800 && cp <= 0xDFFF) || cp > 0x10FFFF) cp = kReplacement;
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

bool isValid(std::string_view s) {
  for (std::size_t i = 0; i < s.size();) {
    Decoded d = decode(s, i);
    if (!d.valid) return false;
    i += d.length;
  }
  return true;
}

std::string sanitize(std::string_view s) {
  if (isValid(s)) return std::string(s);
  std::string out;
  // A bad byte grows from one byte to three, so the spare 8 bytes cover four of them before the
  // string must grow again.
  out.reserve(s.size() + 8);
  for (std::size_t i = 0; i < s.size();) {
    Decoded d = decode(s, i);
    if (d.valid)
      out.append(s.substr(i, d.length));
    else
      append(out, kReplacement);
    i += d.length;
  }
  return out;
}

std::size_t codepointCount(std::string_view s) {
  std::size_t n = 0;
  for (std::size_t i = 0; i < s.size(); ++n) i += decode(s, i).length;
  return n;
}

std::size_t floorBoundary(std::string_view s, std::size_t i) {
  if (i >= s.size()) return s.size();
  if (!isContinuation(static_cast<unsigned char>(s[i]))) return i;
  // A sequence has at most four bytes, so its start is at most three back. For E2 82 AC and i = 2
  // the start is 0 and its length 3 reaches past 2, giving 0. For 41 82 and i = 1 the letter ends
  // before 1, so 1 stays.
  std::size_t start = i;
  for (int k = 0; k < 3 && start > 0 && isContinuation(static_cast<unsigned char>(s[start])); ++k)
    --start;
  Decoded d = decode(s, start);
  // A continuation byte not covered by a valid sequence stands alone.
  return d.valid && start + d.length > i ? start : i;
}

std::size_t nextBoundary(std::string_view s, std::size_t i) {
  if (i >= s.size()) return s.size();
  std::size_t start = floorBoundary(s, i);
  return start + decode(s, start).length;
}

std::size_t prevBoundary(std::string_view s, std::size_t i) {
  if (i == 0) return 0;
  // The byte before `i` belongs to the character wanted. On empty text the subtraction wraps to
  // the largest index, which floorBoundary clamps to 0.
  return floorBoundary(s, std::min(i, s.size()) - 1);
}

std::vector<std::size_t> graphemeBoundaries(std::string_view s) {
  std::vector<std::size_t> out{0};
  if (s.empty()) return out;
  if (UBreakIterator* it = graphemesOver(s)) {
    for (int32_t at = ubrk_next(it); at != UBRK_DONE; at = ubrk_next(it))
      out.push_back(static_cast<std::size_t>(at));
  } else {
    for (std::size_t i = 0; i < s.size();) out.push_back(i = nextBoundary(s, i));
  }
  // Callers pair neighbouring cuts, so the end must be present even if the loop stopped short of
  // it.
  if (out.back() != s.size()) out.push_back(s.size());
  return out;
}

std::size_t graphemeCount(std::string_view s) {
  if (s.empty()) return 0;
  UBreakIterator* it = graphemesOver(s);
  if (!it) return codepointCount(s);
  // ubrk_next skips the boundary at 0, so each boundary it returns closes one cluster.
  std::size_t n = 0;
  while (ubrk_next(it) != UBRK_DONE) ++n;
  return n;
}

// ICU moves an index inside a codepoint to that codepoint's start before it
// looks, so every index is put there first.

std::size_t nextGrapheme(std::string_view s, std::size_t i) {
  if (i >= s.size()) return s.size();
  i = floorBoundary(s, i);
  UBreakIterator* it = graphemesOver(s);
  if (!it) return nextBoundary(s, i);
  return std::min(boundaryAt(ubrk_following(it, static_cast<int32_t>(i)), s.size()), s.size());
}

std::size_t floorGrapheme(std::string_view s, std::size_t i) {
  if (i >= s.size()) return s.size();
  i = floorBoundary(s, i);
  UBreakIterator* it = graphemesOver(s);
  if (!it || ubrk_isBoundary(it, static_cast<int32_t>(i))) return i;
  return boundaryAt(ubrk_preceding(it, static_cast<int32_t>(i)), 0);
}

std::size_t prevGrapheme(std::string_view s, std::size_t i) {
  if (i == 0) return 0;
  // Inside a codepoint, the nearest cluster start before `i` is that of the cluster around it.
  // Moving `i` to the codepoint's start and asking for the preceding one could go a whole cluster
  // too far.
  if (i < s.size() && floorBoundary(s, i) != i) return floorGrapheme(s, i);
  i = std::min(i, s.size());
  UBreakIterator* it = graphemesOver(s);
  if (!it) return prevBoundary(s, i);
  return boundaryAt(ubrk_preceding(it, static_cast<int32_t>(i)), 0);
}

bool isPrintable(char32_t cp) {
  auto c = static_cast<UChar32>(cp);
  switch (u_charType(c)) {
    case U_CONTROL_CHAR:
    case U_FORMAT_CHAR:
    case U_SURROGATE:
    case U_PRIVATE_USE_CHAR:
    case U_UNASSIGNED:
    case U_LINE_SEPARATOR:
    case U_PARAGRAPH_SEPARATOR:
      return false;
    default:
      // Hangul fillers, the combining grapheme joiner and the like: letters and
      // marks by category, yet drawn as nothing.
      return !u_hasBinaryProperty(c, UCHAR_DEFAULT_IGNORABLE_CODE_POINT);
  }
}

bool joinsCharacter(char32_t cp) {
  return isVariationSelector(cp) || isEmojiGlue(cp);
}

bool isBlank(char32_t cp) {
  return u_charType(static_cast<UChar32>(cp)) == U_SPACE_SEPARATOR;
}

std::string printableOnly(std::string_view s, std::string_view before) {
  // The last character of `before` and `s`, cut together.
  std::string_view context = before.substr(prevGrapheme(before, before.size()));
  std::string joined;
  joined.reserve(context.size() + s.size());
  joined.append(context).append(s);
  std::string out;
  out.reserve(s.size());
  std::vector<std::size_t> cuts = graphemeBoundaries(joined);
  for (std::size_t k = 0; k + 1 < cuts.size(); ++k) {
    bool emoji = false;
    for (std::size_t i = cuts[k]; i < cuts[k + 1];) {
      Decoded d = decode(joined, i);
      char32_t cp = d.codepoint;
      bool first = i == cuts[k];
      // The first codepoint decides for the whole cluster whether joiners and tags may stay.
      if (first) emoji = u_hasBinaryProperty(static_cast<UChar32>(cp), UCHAR_EXTENDED_PICTOGRAPHIC);
      // decode returns U+FFFD for a damaged byte, and that is printable; d.valid drops the byte
      // while a real U+FFFD in the text stays.
      bool keep = d.valid && (cp == U'\n' || isPrintable(cp) ||
                              (!first && isVariationSelector(cp)) || (emoji && isEmojiGlue(cp)));
      // The context is walked to judge what follows it, but is never part of the result.
      if (keep && i >= context.size()) out.append(joined.substr(i, d.length));
      i += d.length;
    }
  }
  return out;
}

}  // namespace utf8

}  // namespace platform

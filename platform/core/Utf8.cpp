#include "platform/core/Utf8.h"

namespace platform {
namespace utf8 {
namespace {
bool isContinuation(unsigned char b) {
  return (b & 0xC0) == 0x80;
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
  if (b0 >= 0xC2 && b0 <= 0xDF) {
    len = 2, cp = b0 & 0x1F;
  } else if (b0 >= 0xE0 && b0 <= 0xEF) {
    len = 3, cp = b0 & 0x0F;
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
  return floorBoundary(s, std::min(i, s.size()) - 1);
}

}  // namespace utf8

}  // namespace platform

/*
 * Validates UTF-8 with ICU's decoder and counts code points without decoding them.
 */
#include "server/Utf8.h"

#include <unicode/utf8.h>

namespace rank {

bool isValidUtf8(std::string_view bytes) {
  const auto* s = reinterpret_cast<const std::uint8_t*>(bytes.data());
  auto length = static_cast<std::int32_t>(bytes.size());
  // ICU indexes with 32 bits; a longer input would not survive the cast.
  if (static_cast<std::size_t>(length) != bytes.size()) return false;
  std::int32_t i = 0;
  while (i < length) {
    UChar32 c;
    U8_NEXT(s, i, length, c);
    if (c < 0) return false;
  }
  return true;
}

int countCodePoints(std::string_view utf8) {
  int n = 0;
  for (char c : utf8) {
    // Continuation bytes are 10xxxxxx, so C3 A9 counts once.
    if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++n;
  }
  return n;
}

}  // namespace rank

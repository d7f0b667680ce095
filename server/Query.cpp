/*
 * Splits a raw query at each "&" and at the first "=" of a piece, then decodes and checks both
 * halves. Splitting comes first, so an encoded "%26" or "%3D" becomes text inside a name or value,
 * not a separator.
 */
#include "server/Query.h"

#include "server/Hex.h"
#include "server/Utf8.h"

namespace rank {

namespace {

bool percentDecode(std::string_view in, std::string& out) {
  out.clear();
  out.reserve(in.size());
  for (std::size_t i = 0; i < in.size(); ++i) {
    if (in[i] != '%') {
      out += in[i];
      continue;
    }
    // Both digits must lie inside the input: "%4" at the end fails, while "%41" gives 4 * 16 + 1 =
    // 65, an "A".
    if (i + 2 >= in.size()) return false;
    int hi = hexDigitValue(in[i + 1]);
    int lo = hexDigitValue(in[i + 2]);
    if (hi < 0 || lo < 0) return false;
    out += static_cast<char>(hi * 16 + lo);
    i += 2;
  }
  return true;
}

}  // namespace

const std::string* Query::find(std::string_view name) const {
  for (const auto& [key, value] : params) {
    if (key == name) return &value;
  }
  return nullptr;
}

std::optional<Query> decodeQuery(std::string_view raw, std::string& error) {
  Query query;
  while (!raw.empty()) {
    std::size_t amp = raw.find('&');
    std::string_view piece = raw.substr(0, amp);
    raw = amp == std::string_view::npos ? std::string_view{} : raw.substr(amp + 1);
    // "a=1&&b=2" and a trailing "&" carry nothing; they are no fault of the sender's.
    if (piece.empty()) continue;
    // "a" and "a=" both yield an empty value; "a=b=c" yields "b=c".
    std::size_t eq = piece.find('=');
    std::string name, value;
    if (!percentDecode(piece.substr(0, eq), name) ||
        (eq != std::string_view::npos && !percentDecode(piece.substr(eq + 1), value))) {
      error = "the query holds a \"%\" that is not followed by two hexadecimal digits";
      return std::nullopt;
    }
    if (!isValidUtf8(name) || !isValidUtf8(value)) {
      error = "the query does not decode to UTF-8 text";
      return std::nullopt;
    }
    // Compared after decoding, so "a=1&%61=2" counts as a repeat.
    if (query.find(name)) {
      error = "the query gives a parameter twice";
      return std::nullopt;
    }
    query.params.emplace_back(std::move(name), std::move(value));
  }
  return query;
}

}  // namespace rank

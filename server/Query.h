#pragma once
// The query of a request, decoded the way the game encodes it: RFC 3986
// percent-encoding of UTF-8 bytes, "&" between parameters, "=" after a name.

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace rank {

/// The decoded parameters of one query, in the order they came.
struct Query {
  std::vector<std::pair<std::string, std::string>> params;

  /// The value of a parameter, or nullptr when the query does not hold it.
  const std::string* find(std::string_view name) const;
};

/// Decodes a query strictly: every "%" must be followed by two hexadecimal digits,
/// every name and value must decode to well-formed UTF-8, and no name may come
/// twice. "+" stays a plus sign, as RFC 3986 has it. On failure returns nothing
/// and says why in `error`, in words that never repeat the query itself.
std::optional<Query> decodeQuery(std::string_view raw, std::string& error);

}  // namespace rank

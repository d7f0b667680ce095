#pragma once
// The text form in which the local store keeps one value: JSON, records as
// objects in key order, lists as arrays, no value as null.

#include <optional>
#include <string>
#include <string_view>

#include "platform/core/Value.h"

namespace platform {

/// Values nested deeper than this are not kept: deeper parts are written as no
/// value, and text that nests deeper does not decode.
constexpr int kMaxValueDepth = 256;

/// Never fails: text that is not valid UTF-8 gets replacement characters, a
/// real with a whole value up to 2^53 is written as a whole number, and a real
/// that is not finite (or a part nested too deep) is written as no value, with a
/// warning naming `where`.
std::string encodeValue(const Value& value, std::string_view where = {});

/// The elements [begin, end) of a list, each written as encodeValue writes
/// it, joined by commas: a run of a JSON array's elements.
std::string encodeElements(const List& list, std::size_t begin, std::size_t end,
                           std::string_view where = {});

/// Nothing when the text is not JSON of a value this store can hold. Numbers
/// with a whole value up to 2^53 come back as integers ("2.0" of earlier
/// versions too), other numbers as reals.
std::optional<Value> decodeValue(std::string_view text);

}  // namespace platform

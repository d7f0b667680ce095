#include "platform/store/ValueJson.h"

#include <simdjson.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include "platform/core/Log.h"
#include "platform/core/Utf8.h"

namespace platform {
namespace {

// Beyond 2^53 a real no longer holds every whole number, so it stays a real.
constexpr double kExactWholeLimit = 9007199254740992.0;

bool isExactWhole(double d) {
  return std::fabs(d) <= kExactWholeLimit && std::trunc(d) == d;
}

// Values are written and read straight, without building a JSON tree in
// between: the player records are saved whole at every change, so this runs
// over every record each time.

struct Writer {
  std::string out;
  int nonFinite = 0;
  int tooDeep = 0;

  void text(std::string_view s) {
    // Bytes that are not copied as they are: control characters, the quote,
    // the backslash, and the start of any multi-byte character (checked).
    static constexpr auto kSpecial = [] {
      std::array<bool, 256> t{};
      for (int c = 0; c < 256; ++c) t[c] = c < 0x20 || c == '"' || c == '\\' || c >= 0x80;
      return t;
    }();
    out += '"';
    const char* data = s.data();
    std::size_t i = 0, run = 0;  // [run, i) is plain text to copy as it is
    auto flush = [&] { out.append(data + run, i - run); };
    while (i < s.size()) {
      unsigned char c = static_cast<unsigned char>(data[i]);
      if (!kSpecial[c]) {
        ++i;
        continue;
      }
      if (c >= 0x80) {
        utf8::Decoded d = utf8::decode(s, i);
        if (d.valid) {
          i += d.length;
          continue;
        }
        flush();
        out += "\xEF\xBF\xBD";  // U+FFFD for bytes that are not UTF-8
        run = i += d.length;
        continue;
      }
      flush();
      ++i;
      run = i;
      switch (c) {
        case '"':
          out += "\\\"";
          break;
        case '\\':
          out += "\\\\";
          break;
        case '\n':
          out += "\\n";
          break;
        case '\r':
          out += "\\r";
          break;
        case '\t':
          out += "\\t";
          break;
        default: {
          static const char* hex = "0123456789abcdef";
          char esc[6] = {'\\', 'u', '0', '0', hex[c >> 4], hex[c & 15]};
          out.append(esc, 6);
        }
      }
    }
    flush();
    out += '"';
  }

  void whole(std::int64_t v) {
    char buf[24];
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v);
    out.append(buf, static_cast<std::size_t>(end - buf));
  }

  void number(double d) {
    if (isExactWhole(d)) {
      // A whole number is stored as one, however it was computed: readers of the
      // stored layout find 3 where a new record has 3, never 3.0. This also
      // writes -0.0 as 0.
      whole(static_cast<std::int64_t>(d));
      return;
    }
    char buf[64];
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, d);
    std::string_view s(buf, static_cast<std::size_t>(end - buf));
    out += s;
    // Whole reals beyond 2^53 stay reals when read back.
    if (s.find_first_of(".eE") == std::string_view::npos) out += ".0";
  }

  void value(const Value& value, int depth) {
    if (depth > kMaxValueDepth) {
      ++tooDeep;
      out += "null";
      return;
    }
    const auto& v = value.storage();
    if (const auto* b = std::get_if<bool>(&v)) {
      out += *b ? "true" : "false";
    } else if (const auto* i = std::get_if<std::int64_t>(&v)) {
      whole(*i);
    } else if (const auto* d = std::get_if<double>(&v)) {
      if (std::isfinite(*d)) {
        number(*d);
      } else {
        ++nonFinite;
        out += "null";
      }
    } else if (const auto* s = std::get_if<std::string>(&v)) {
      text(*s);
    } else if (const auto* l = std::get_if<List>(&v)) {
      out += '[';
      for (std::size_t k = 0; k < l->size(); ++k) {
        if (k) out += ',';
        this->value((*l)[k], depth + 1);
      }
      out += ']';
    } else if (const auto* r = std::get_if<Record>(&v)) {
      out += '{';
      bool first = true;
      for (const auto& [key, item] : *r) {
        if (!first) out += ',';
        first = false;
        text(key);
        out += ':';
        this->value(item, depth + 1);
      }
      out += '}';
    } else {
      out += "null";
    }
  }
};

/// simdjson's tree, in document order (a record keeps its key order), turned
/// into a value. A key given twice keeps its last value, as JSON readers do.
bool fromElement(simdjson::dom::element e, int depth, Value& out) {
  if (depth > kMaxValueDepth) return false;
  switch (e.type()) {
    case simdjson::dom::element_type::NULL_VALUE:
      out = Value();
      return true;
    case simdjson::dom::element_type::BOOL:
      out = Value(bool(e.get_bool()));
      return true;
    case simdjson::dom::element_type::INT64:
      out = Value(std::int64_t(e.get_int64()));
      return true;
    case simdjson::dom::element_type::UINT64:
      out = Value(static_cast<double>(std::uint64_t(e.get_uint64())));
      return true;
    case simdjson::dom::element_type::DOUBLE: {
      // Earlier versions wrote whole reals as "2.0": they read as the whole
      // numbers they are.
      double d = e.get_double();
      out = isExactWhole(d) ? Value(static_cast<std::int64_t>(d)) : Value(d);
      return true;
    }
    case simdjson::dom::element_type::STRING:
      out = Value(std::string(std::string_view(e.get_string())));
      return true;
    case simdjson::dom::element_type::ARRAY: {
      simdjson::dom::array a = e.get_array();
      List list;
      list.reserve(a.size());
      for (simdjson::dom::element item : a) {
        list.emplace_back();
        if (!fromElement(item, depth + 1, list.back())) return false;
      }
      out = Value(std::move(list));
      return true;
    }
    case simdjson::dom::element_type::OBJECT: {
      simdjson::dom::object obj = e.get_object();
      Record r;
      r.reserve(obj.size());
      for (simdjson::dom::key_value_pair field : obj) {
        Value v;
        if (!fromElement(field.value, depth + 1, v)) return false;
        if (Value* existing = r.find(field.key))
          *existing = std::move(v);
        else
          r.append(std::string(field.key), std::move(v));
      }
      out = Value(std::move(r));
      return true;
    }
  }
  return false;
}

void warnAbout(const Writer& w, std::string_view where) {
  if (w.nonFinite > 0)
    logWarn("local store: ", w.nonFinite, " real(s) that are not finite in '", where,
            "' written as no value");
  if (w.tooDeep > 0)
    logWarn("local store: parts nested deeper than ", kMaxValueDepth, " levels in '", where,
            "' written as no value");
}

}  // namespace

std::string encodeValue(const Value& value, std::string_view where) {
  Writer w;
  if (value.isList()) w.out.reserve(value.asList().size() * 420);  // about one player record each
  w.value(value, 0);
  warnAbout(w, where);
  return std::move(w.out);
}

std::string encodeElements(const List& list, std::size_t begin, std::size_t end,
                           std::string_view where) {
  Writer w;
  end = std::min(end, list.size());
  w.out.reserve((end > begin ? end - begin : 0) * 420);
  for (std::size_t i = begin; i < end; ++i) {
    if (i > begin) w.out += ',';
    w.value(list[i], 1);  // inside the list, as encodeValue has them
  }
  warnAbout(w, where);
  return std::move(w.out);
}

std::optional<Value> decodeValue(std::string_view text) {
  // One parser per thread keeps its buffers from one read to the next.
  thread_local simdjson::dom::parser parser;
  simdjson::padded_string padded(text);
  simdjson::dom::element root;
  if (parser.parse(padded).get(root) != simdjson::SUCCESS) return std::nullopt;
  Value out;
  if (!fromElement(root, 0, out)) return std::nullopt;
  return out;
}

}  // namespace platform

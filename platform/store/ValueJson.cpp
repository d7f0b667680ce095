#include "platform/store/ValueJson.h"

#include <cmath>
#include <cstdint>
#include <limits>

#include <nlohmann/json.hpp>

#include "platform/core/Log.h"

namespace platform {
namespace {

using Json = nlohmann::ordered_json;

struct EncodeTrouble {
  int nonFinite = 0;
  int tooDeep = 0;
};

Json toJson(const Value& value, int depth, EncodeTrouble& trouble) {
  if (depth > kMaxValueDepth) {
    ++trouble.tooDeep;
    return nullptr;
  }
  const auto& v = value.storage();
  if (const auto* b = std::get_if<bool>(&v)) return *b;
  if (const auto* i = std::get_if<std::int64_t>(&v)) return *i;
  if (const auto* d = std::get_if<double>(&v)) {
    if (std::isfinite(*d)) return *d;
    ++trouble.nonFinite;
    return nullptr;
  }
  if (const auto* s = std::get_if<std::string>(&v)) return *s;
  if (const auto* l = std::get_if<List>(&v)) {
    Json out = Json::array();
    auto& items = out.get_ref<Json::array_t&>();
    items.reserve(l->size());
    for (const Value& item : *l) items.push_back(toJson(item, depth + 1, trouble));
    return out;
  }
  if (const auto* r = std::get_if<Record>(&v)) {
    Json out = Json::object();
    auto& fields = out.get_ref<Json::object_t&>();
    fields.reserve(r->size());
    // Record keys are already unique, so they go straight to the end; the map's own
    // insert would search the fields for each key.
    for (const auto& [key, item] : *r)
      fields.Json::object_t::Container::emplace_back(key, toJson(item, depth + 1, trouble));
    return out;
  }
  return nullptr;
}

std::optional<Value> fromJson(const Json& json, int depth) {
  if (depth > kMaxValueDepth) return std::nullopt;
  switch (json.type()) {
    case Json::value_t::null:
      return Value();
    case Json::value_t::boolean:
      return Value(json.get<bool>());
    case Json::value_t::number_integer:
      return Value(json.get<std::int64_t>());
    case Json::value_t::number_unsigned: {
      auto u = json.get<std::uint64_t>();
      if (u <= static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()))
        return Value(static_cast<std::int64_t>(u));
      return Value(static_cast<double>(u));
    }
    case Json::value_t::number_float:
      return Value(json.get<double>());
    case Json::value_t::string:
      return Value(json.get_ref<const std::string&>());
    case Json::value_t::array: {
      List list;
      list.reserve(json.size());
      for (const Json& item : json) {
        auto v = fromJson(item, depth + 1);
        if (!v) return std::nullopt;
        list.push_back(std::move(*v));
      }
      return Value(std::move(list));
    }
    case Json::value_t::object: {
      Record record;
      for (const auto& [key, item] : json.get_ref<const Json::object_t&>()) {
        auto v = fromJson(item, depth + 1);
        if (!v) return std::nullopt;
        record.append(key, std::move(*v));  // JSON objects hold each key once
      }
      return Value(std::move(record));
    }
    case Json::value_t::binary:
    case Json::value_t::discarded:
      break;
  }
  return std::nullopt;
}

}  // namespace

std::string encodeValue(const Value& value, std::string_view where) {
  EncodeTrouble trouble;
  Json json = toJson(value, 0, trouble);
  if (trouble.nonFinite > 0)
    logWarn("local store: ", trouble.nonFinite, " real(s) that are not finite in '", where,
            "' written as no value");
  if (trouble.tooDeep > 0)
    logWarn("local store: parts nested deeper than ", kMaxValueDepth, " levels in '", where,
            "' written as no value");
  return json.dump(-1, ' ', false, Json::error_handler_t::replace);
}

std::optional<Value> decodeValue(std::string_view text) {
  try {
    Json json = Json::parse(text.begin(), text.end(), nullptr, /*allow_exceptions=*/false);
    if (json.is_discarded()) return std::nullopt;
    return fromJson(json, 0);
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

}  // namespace platform

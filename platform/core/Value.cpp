/*
 * Implements records that copy their entries on write, and lenient typed reads of a variant value.
 * Lookups scan the entries in order without unsharing them; whatever changes a record goes through
 * own(), which first makes the entries this record's alone. Readers that return references fall
 * back to static empty objects, so a mismatch needs no check by the caller.
 */
#include "platform/core/Value.h"

#include <atomic>
#include <cmath>

namespace platform {

Record::Record(std::initializer_list<Entry> entries) {
  // Through set, a repeated key keeps its first place and takes its last value.
  for (const auto& [k, v] : entries) set(k, v);
}

Record::Entries& Record::own() {
  if (!entries_) {
    entries_ = std::make_shared<Entries>();
  } else if (entries_.use_count() != 1) {
    // After b = a the count is 2: the first change to b copies the entries, and a, again sole
    // owner, then changes its own in place.
    entries_ = std::make_shared<Entries>(*entries_);
  } else {
    // The last other owner may have let go on another thread: what it did
    // with the entries comes before the changes made here.
    std::atomic_thread_fence(std::memory_order_acquire);
  }
  return *entries_;
}

bool Record::contains(std::string_view key) const {
  return find(key) != nullptr;
}

const Value* Record::find(std::string_view key) const {
  for (const auto& e : entries())
    if (e.first == key) return &e.second;
  return nullptr;
}

Value* Record::find(std::string_view key) {
  // Looking before own() spares a missing key the copy. The index is kept rather than a pointer,
  // since own() may switch to a new vector.
  const Entries& shared = entries();
  for (std::size_t i = 0; i < shared.size(); ++i)
    if (shared[i].first == key) return &own()[i].second;
  return nullptr;
}

const Value& Record::get(std::string_view key) const {
  static const Value none;
  const Value* v = find(key);
  return v ? *v : none;
}

void Record::set(std::string_view key, Value value) {
  if (Value* v = find(key)) {
    *v = std::move(value);
    return;
  }
  own().emplace_back(std::string(key), std::move(value));
}

void Record::append(std::string key, Value value) {
  own().emplace_back(std::move(key), std::move(value));
}

void Record::reserve(std::size_t n) {
  own().reserve(n);
}

bool Record::erase(std::string_view key) {
  const Entries& shared = entries();
  for (std::size_t i = 0; i < shared.size(); ++i) {
    if (shared[i].first == key) {
      Entries& mine = own();
      mine.erase(mine.begin() + static_cast<std::ptrdiff_t>(i));
      return true;
    }
  }
  return false;
}

bool operator==(const Record& a, const Record& b) {
  // Shared entries are equal without a look inside, even when they hold a NaN, which would differ
  // from itself if compared.
  return a.entries_ == b.entries_ || a.entries() == b.entries();
}

bool Value::asBool(bool fallback) const {
  if (const bool* b = std::get_if<bool>(&v_)) return *b;
  return fallback;
}

double Value::asNumber(double fallback) const {
  if (const auto* i = std::get_if<std::int64_t>(&v_)) return static_cast<double>(*i);
  if (const auto* d = std::get_if<double>(&v_)) return *d;
  return fallback;
}

std::int64_t Value::asInt(std::int64_t fallback) const {
  if (const auto* i = std::get_if<std::int64_t>(&v_)) return *i;
  if (const auto* d = std::get_if<double>(&v_)) {
    // Casting a double outside the int64 range is undefined; the limit lies just below 2^63, about
    // 9.223e18. Within it, -2.7 gives -2.
    if (!std::isfinite(*d) || std::fabs(*d) >= 9.2e18) return fallback;
    return static_cast<std::int64_t>(std::trunc(*d));
  }
  return fallback;
}

const std::string& Value::asText() const {
  static const std::string empty;
  if (const auto* s = std::get_if<std::string>(&v_)) return *s;
  return empty;
}

const List& Value::asList() const {
  static const List empty;
  if (const auto* l = std::get_if<List>(&v_)) return *l;
  return empty;
}

List& Value::list() {
  // Content of another kind is lost here, so the get below cannot throw.
  if (!isList()) v_ = List{};
  return std::get<List>(v_);
}

const Record& Value::asRecord() const {
  static const Record empty;
  if (const auto* r = std::get_if<Record>(&v_)) return *r;
  return empty;
}

Record& Value::record() {
  if (!isRecord()) v_ = Record{};
  return std::get<Record>(v_);
}

}  // namespace platform

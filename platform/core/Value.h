#pragma once
// The values a local store keeps: no value, booleans, numbers, texts, lists and
// records whose keys keep the order in which they were first set.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace platform {

class Value;
using List = std::vector<Value>;

/// A record of named values; keys keep their first-insertion order. Copies
/// share their entries until one of them changes (the change copies them
/// first), so copying a long list of records, and comparing it with the copy,
/// costs a pointer per record. Pointers and references into a record, as from
/// find() and get(), hold only until it or a copy of it next changes.
class Record {
 public:
  using Entry = std::pair<std::string, Value>;

  Record() = default;
  Record(std::initializer_list<Entry> entries);

  bool contains(std::string_view key) const;
  /// The value under key, or nullptr.
  const Value* find(std::string_view key) const;
  /// The same, for changing it in place: the record stops sharing its entries.
  /// Write through it before copying the record: a copy made meanwhile shares
  /// what it points to.
  Value* find(std::string_view key);
  /// The value under key; a missing key reads as no value.
  const Value& get(std::string_view key) const;
  /// Sets key, appending it at the end when it is new.
  void set(std::string_view key, Value value);
  /// Appends a key the record does not hold yet, without looking (for decoders
  /// whose keys are already unique).
  void append(std::string key, Value value);
  void reserve(std::size_t n);
  bool erase(std::string_view key);

  // Defined below Value: their bodies need it complete (clang insists).
  std::size_t size() const;
  bool empty() const;
  std::vector<Entry>::const_iterator begin() const;
  std::vector<Entry>::const_iterator end() const;

  friend bool operator==(const Record&, const Record&);

 private:
  using Entries = std::vector<Entry>;
  const Entries& entries() const;
  // The entries, this record's alone, for changing them.
  Entries& own();
  std::shared_ptr<Entries> entries_;  // null while empty
  // Makes a record as large as a list. Smaller, GCC 12 warns (wrongly) that a
  // Value moved while holding a record reads the list's bytes the record leaves
  // unset.
  void* unused_ = nullptr;
};

/// "No value" is distinct from the empty text, from false and from 0.
struct NoValue {
  friend bool operator==(NoValue, NoValue) { return true; }
};

class Value {
 public:
  using Storage = std::variant<NoValue, bool, std::int64_t, double, std::string, List, Record>;

  Value() = default;
  Value(NoValue) {}
  Value(bool b) : v_(b) {}
  Value(int i) : v_(static_cast<std::int64_t>(i)) {}
  Value(unsigned i) : v_(static_cast<std::int64_t>(i)) {}
  Value(long i) : v_(static_cast<std::int64_t>(i)) {}
  Value(long long i) : v_(static_cast<std::int64_t>(i)) {}
  Value(unsigned long i) : v_(static_cast<std::int64_t>(i)) {}
  Value(double d) : v_(d) {}
  Value(const char* s) : v_(std::string(s)) {}
  Value(std::string s) : v_(std::move(s)) {}
  Value(std::string_view s) : v_(std::string(s)) {}
  Value(List l) : v_(std::move(l)) {}
  Value(Record r) : v_(std::move(r)) {}

  bool isNone() const { return std::holds_alternative<NoValue>(v_); }
  bool isBool() const { return std::holds_alternative<bool>(v_); }
  bool isInt() const { return std::holds_alternative<std::int64_t>(v_); }
  bool isDouble() const { return std::holds_alternative<double>(v_); }
  bool isNumber() const { return isInt() || isDouble(); }
  bool isText() const { return std::holds_alternative<std::string>(v_); }
  bool isList() const { return std::holds_alternative<List>(v_); }
  bool isRecord() const { return std::holds_alternative<Record>(v_); }

  /// Lenient readers: a value of another kind reads as the fallback.
  bool asBool(bool fallback = false) const;
  double asNumber(double fallback = 0) const;
  std::int64_t asInt(std::int64_t fallback = 0) const;  // drops the fraction
  const std::string& asText() const;                    // "" for non-texts

  const List& asList() const;      // empty for non-lists
  List& list();                    // turns the value into a list if it is not one
  const Record& asRecord() const;  // empty for non-records
  Record& record();                // turns the value into a record if it is not one

  const Storage& storage() const { return v_; }
  friend bool operator==(const Value& a, const Value& b) { return a.v_ == b.v_; }

 private:
  Storage v_;
};

inline const Record::Entries& Record::entries() const {
  static const Entries none;
  return entries_ ? *entries_ : none;
}
inline std::size_t Record::size() const {
  return entries().size();
}
inline bool Record::empty() const {
  return entries().empty();
}
inline std::vector<Record::Entry>::const_iterator Record::begin() const {
  return entries().begin();
}
inline std::vector<Record::Entry>::const_iterator Record::end() const {
  return entries().end();
}

}  // namespace platform

#pragma once
// The local persistent store: named stores of values by key, kept in the
// player's data directory and written through to disk on request.

#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>

#include "platform/core/Clock.h"
#include "platform/core/Value.h"

namespace platform {

class LocalStore;

/// What changed in a store since its last flush that reached the disk, so that
/// the next flush writes only that. The store's own bookkeeping.
struct StoreChanges {
  /// Written whole: as after erasing a key, or when what was read may not be
  /// what the disk holds.
  bool everything = true;
  std::set<std::string, std::less<>> keys;                          ///< values to write whole
  std::map<std::string, std::set<std::size_t>, std::less<>> parts;  ///< of lists, by part
};

/// One named store. Values live in memory from the first open in a run; flush()
/// writes them all through to disk in one atomic step.
class NamedStore {
 public:
  const std::string& name() const { return name_; }

  bool contains(std::string_view key) const { return values_.contains(key); }
  /// A missing key reads as no value.
  const Value& get(std::string_view key) const { return values_.get(key); }
  void set(std::string_view key, Value value);
  /// The same as set(key, list), copying only the elements that differ from
  /// what the store holds: saving a long list after one element changed
  /// costs about what saving a short one does.
  void setList(std::string_view key, const List& list);
  bool erase(std::string_view key);
  const Record& values() const { return values_; }

  /// Writes every value of this store to disk, replacing what was there. True when
  /// the new content reached the disk; on false the previous content is intact
  /// (or, at worst, the new content is there whole) and the next flush tries
  /// again, reopening the database if it has to.
  bool flush();

  /// Keeps what is stored aside (not deleted, marked with the time) and empties
  /// the store, in memory and on disk. For content the caller cannot use. On
  /// false the store is empty in memory and the next flush moves the old content
  /// aside before writing.
  bool moveAside(std::string_view reason);

 private:
  friend class LocalStore;
  NamedStore(LocalStore& owner, std::string name) : owner_(owner), name_(std::move(name)) {}
  void changedElement(std::string_view key, std::size_t index);
  LocalStore& owner_;
  std::string name_;
  Record values_;
  StoreChanges changes_;
  // Nothing could be read at the first use: read again at every use until changed.
  bool unread_ = false;
  bool changed_ = false;
};

class LocalStore {
 public:
  /// Opens (or creates) the store database in dataDir, creating the directory.
  /// A damaged database is moved, with its side files, into a folder named with
  /// the time, and a new one is started. Never fails: while the disk cannot be
  /// written (full, read-only, missing) what is on disk is still read, values
  /// changed meanwhile stay in memory, and every flush tries the disk again. The
  /// clock dates what is moved aside; it must outlive the store. `fileName`
  /// names the database file in dataDir.
  static std::unique_ptr<LocalStore> open(const std::filesystem::path& dataDir, const Clock& clock,
                                          std::string fileName = "store.sqlite3");
  ~LocalStore();

  /// The store of that name, read from disk at its first use in this run. Any
  /// name is allowed; names never collide and never reach the file system.
  NamedStore& store(std::string_view name);

  const std::filesystem::path& databasePath() const;
  /// Tests shrink the database to provoke a full disk.
  void limitPagesForTesting(int maxPages);

  /// Runs before each of the store's own file steps (creating the data
  /// directory, moving a damaged database aside, syncing a directory), named by
  /// `step`; SQLite's own file work is not among them. It returns 0 to go on or
  /// an errno to fail the step. For tests that fail or stop the store at each
  /// step; nullptr removes it.
  using FileStepHook = int (*)(std::string_view step);
  static void setFileStepHookForTesting(FileStepHook hook);

  struct Impl;

 private:
  explicit LocalStore(std::unique_ptr<Impl> impl);
  void load(NamedStore& store, bool again);
  friend class NamedStore;
  std::unique_ptr<Impl> impl_;
  std::map<std::string, std::unique_ptr<NamedStore>, std::less<>> stores_;
};

/// $XDG_DATA_HOME/NAME, or ~/.local/share/NAME (NAME the program's name).
std::filesystem::path defaultDataDir(const std::string& programName);

}  // namespace platform

#pragma once
// A broken disk under the local store: an SQLite VFS wrapped around the default
// one, made the default while it lives, that fails the calls it is told to,
// together with the store's own file steps (through the store's step hook).

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace platform::test {

class FaultVfs {
 public:
  /// The calls that put something on disk, in the order a save makes them.
  enum class Op { Open, Write, Sync, Truncate, ShmGrow, Delete, StoreStep };
  struct Call {
    Op op;
    std::string target;  ///< a file name without its folder, or the store's step
  };

  FaultVfs();
  ~FaultVfs();
  FaultVfs(const FaultVfs&) = delete;
  FaultVfs& operator=(const FaultVfs&) = delete;

  /// Fails call `n` (from 0, counted since the last clear) with `err`, an
  /// errno; with `sticky`, every later call of the same kind fails as well.
  void failAt(std::size_t n, int err, bool sticky);
  /// Every write fails as on a full disk, and so does shared memory that has to
  /// grow; opening, syncing and shrinking still work, as they do on a full disk.
  void fillDisk();
  /// No more faults; the count of calls starts again.
  void clear();

  const std::vector<Call>& calls() const { return calls_; }
  std::size_t injected() const { return injected_; }

  static const char* name(Op op);

  /// Internal: whether the call fails, and with which SQLite result (0: it does not).
  int verdict(Op op, std::string_view target, bool exists);

 private:
  std::vector<Call> calls_;
  std::size_t failAt_ = static_cast<std::size_t>(-1);
  int err_ = 0;
  bool sticky_ = false;
  Op stuckOp_ = Op::Open;
  bool stuck_ = false;
  bool full_ = false;
  std::size_t injected_ = 0;
};

}  // namespace platform::test

#pragma once
// A shared library opened while the program runs, its functions found by name:
// for a library only some runs need, which linked would load before main on
// every start, with all the libraries it needs in turn. It stays open until
// the process ends.

#include <atomic>
#include <initializer_list>
#include <mutex>
#include <string>
#include <vector>

namespace platform {

class OpenedLibrary {
 public:
  /// Opens the first of `names` that opens.
  explicit OpenedLibrary(std::initializer_list<const char*> names)
      : OpenedLibrary(std::vector<const char*>(names)) {}
  explicit OpenedLibrary(const std::vector<const char*>& names);

  bool ok() const { return handle_ != nullptr; }
  /// Why none of the names opened.
  const std::string& error() const { return error_; }

  /// Points `fn` at the library's function `name`; false (and `fn` null) when it has none.
  template <class F>
  bool bind(F*& fn, const char* name) const {
    fn = reinterpret_cast<F*>(symbol(name));
    return fn != nullptr;
  }

 private:
  void* symbol(const char* name) const;

  void* handle_ = nullptr;
  std::string error_;
};

/// A table `T` of a library's functions, filled once per process by whichever
/// thread first asks. `bind` finds them (and may start the library), and
/// gives why it cannot, or nothing.
template <class T>
class OpenedOnce {
 public:
  using Bind = std::string (*)(const OpenedLibrary&, T&);
  /// `what` names the library in messages.
  OpenedOnce(const char* what, std::initializer_list<const char*> names, Bind bind)
      : what_(what), names_(names), bind_(bind) {}

  /// The table; null (with the reason) when the library is missing or refused.
  const T* get(std::string* error = nullptr) {
    std::call_once(once_, [this] {
      OpenedLibrary so(names_);
      failure_ = so.ok() ? bind_(so, table_) : what_ + " is not installed: " + so.error();
      ok_ = failure_.empty();
      tried_.store(true, std::memory_order_release);
    });
    if (!ok_ && error) *error = failure_;
    return ok_ ? &table_ : nullptr;
  }
  /// Whether some thread has opened it (or tried to), without opening it.
  bool tried() const { return tried_.load(std::memory_order_acquire); }

 private:
  std::string what_;
  std::vector<const char*> names_;
  Bind bind_;
  std::once_flag once_;
  T table_{};
  bool ok_ = false;
  std::atomic<bool> tried_{false};
  std::string failure_;
};

}  // namespace platform

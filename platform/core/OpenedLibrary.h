#pragma once
// A shared library opened while the program runs, its functions found by name:
// for a library only some runs need, which linked would load before main on
// every start, with all the libraries it needs in turn. It stays open until
// the process ends.

#include <initializer_list>
#include <string>

namespace platform {

class OpenedLibrary {
 public:
  /// Opens the first of `names` that opens.
  explicit OpenedLibrary(std::initializer_list<const char*> names);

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

}  // namespace platform

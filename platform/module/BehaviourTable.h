#pragma once
// Binds behaviour names (as module files give them) to the C++ that makes them.
// The program builds one table and hands it to the runtime; tests build their
// own, with their fixture behaviours.

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>

namespace platform {

class Module;

class BehaviourTable {
 public:
  using Factory = std::function<std::unique_ptr<Module>()>;

  /// Binds a name; binding it again replaces the earlier factory.
  BehaviourTable& add(std::string name, Factory factory) {
    factories_[std::move(name)] = std::move(factory);
    return *this;
  }
  template <class T>
  BehaviourTable& add(std::string name) {
    return add(std::move(name), [] { return std::make_unique<T>(); });
  }
  /// A new behaviour of that name, or nullptr when none is bound.
  std::unique_ptr<Module> create(std::string_view name) const;
  bool contains(std::string_view name) const { return factories_.find(name) != factories_.end(); }

 private:
  std::map<std::string, Factory, std::less<>> factories_;
};

}  // namespace platform

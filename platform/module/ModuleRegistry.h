#pragma once
// Binds behaviour names (as module files give them) to the C++ that makes them.

#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace platform {

class Module;

using ModuleFactory = std::function<std::unique_ptr<Module>()>;

/// Registers a behaviour; a later registration of the same name replaces it.
void registerBehaviour(std::string name, ModuleFactory factory);
/// A new behaviour of that name, or nullptr when none is registered.
std::unique_ptr<Module> createBehaviour(std::string_view name);

template <class T>
void registerBehaviour(std::string name) {
  registerBehaviour(std::move(name), [] { return std::make_unique<T>(); });
}

}  // namespace platform

/*
 * Keeps one process-wide, mutex-guarded table from behaviour names to the factories that make
 * them.
 */
#include "platform/module/ModuleRegistry.h"

#include <map>
#include <mutex>

#include "platform/module/Module.h"

namespace platform {
namespace {
struct Registry {
  std::mutex mutex;
  std::map<std::string, ModuleFactory, std::less<>> factories;
};
Registry& registry() {
  // Built on first call, so static initialisers in other files can already register.
  static Registry r;
  return r;
}
}  // namespace

void registerBehaviour(std::string name, ModuleFactory factory) {
  auto& r = registry();
  std::lock_guard lock(r.mutex);
  r.factories[std::move(name)] = std::move(factory);
}

std::unique_ptr<Module> createBehaviour(std::string_view name) {
  auto& r = registry();
  ModuleFactory f;
  {
    std::lock_guard lock(r.mutex);
    auto it = r.factories.find(name);
    if (it == r.factories.end()) return nullptr;
    // Copied so that it runs after the lock is released; a factory may then use the registry
    // without deadlocking.
    f = it->second;
  }
  return f();
}

}  // namespace platform

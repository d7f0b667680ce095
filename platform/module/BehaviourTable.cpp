/*
 * Looks a behaviour up by name and runs its factory; an unbound name gives nullptr.
 */
#include "platform/module/BehaviourTable.h"

#include "platform/module/Module.h"

namespace platform {

std::unique_ptr<Module> BehaviourTable::create(std::string_view name) const {
  auto it = factories_.find(name);
  return it == factories_.end() ? nullptr : it->second();
}

}  // namespace platform

/*
 * Tries library names in order until one opens, gathering the reasons for failures along the way.
 */
#include "platform/core/OpenedLibrary.h"

#include <dlfcn.h>

namespace platform {

OpenedLibrary::OpenedLibrary(const std::vector<const char*>& names) {
  for (const char* name : names) {
    handle_ = dlopen(name, RTLD_LAZY | RTLD_LOCAL);
    if (handle_) return;
    // Reading dlerror also clears it, so the result is kept.
    const char* why = dlerror();
    if (!error_.empty()) error_ += "; ";
    error_ += why ? why : name;
  }
}

void* OpenedLibrary::symbol(const char* name) const {
  return handle_ ? dlsym(handle_, name) : nullptr;
}

}  // namespace platform

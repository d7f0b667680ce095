#include "shell/GameModules.h"

#include "platform/module/ModuleRegistry.h"
#include "shell/Abertura.h"

namespace golvix {

void registerGameModules() { platform::registerBehaviour<Abertura>("abertura"); }

}  // namespace golvix

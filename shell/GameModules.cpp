#include "shell/GameModules.h"

#include "platform/module/ModuleRegistry.h"
#include "shell/Abertura.h"
#include "shell/Shell.h"

namespace golvix {

void registerGameModules() {
  platform::registerBehaviour<Abertura>("abertura");
  platform::registerBehaviour<Shell>("main");
}

}  // namespace golvix

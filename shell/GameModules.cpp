/*
 * Ties each screen's module path to the behaviour class that runs it; the strings are the lookup
 * names, so renaming a class needs no change to them, while a changed string leaves its old path
 * unbound.
 */
#include "shell/GameModules.h"

#include "match/Fase.h"
#include "match/TelaDeJogo.h"
#include "platform/module/ModuleRegistry.h"
#include "screens/Score.h"
#include "screens/StartContinue.h"
#include "screens/TelaCadastro.h"
#include "shell/Abertura.h"
#include "shell/Shell.h"

namespace golvix {

void registerGameModules() {
  platform::registerBehaviour<Abertura>("abertura");
  platform::registerBehaviour<Shell>("main");
  platform::registerBehaviour<TelaCadastro>("TelaCadastro");
  platform::registerBehaviour<StartContinue>("start_continue");
  platform::registerBehaviour<Score>("score");
  platform::registerBehaviour<Fase>("fase");
  platform::registerBehaviour<TelaDeJogo>("Golvix_tela_de_jogo");
}

}  // namespace golvix

#pragma once
// The table that binds each screen module of the game to its behaviour.

#include "platform/module/BehaviourTable.h"

namespace golvix {
/// Every behaviour of the game, by the name its module file gives.
platform::BehaviourTable comportamentosDoJogo();
}  // namespace golvix

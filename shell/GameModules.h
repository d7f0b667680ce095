#pragma once

namespace golvix {
/// Binds every screen module path of the game to its behaviour.
void registerGameModules();
}  // namespace golvix

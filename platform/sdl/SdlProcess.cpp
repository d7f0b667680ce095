/*
 * Starts SDL's events; a failure is only logged.
 */
#include "platform/sdl/SdlProcess.h"

#include <SDL.h>

#include "platform/core/Log.h"

namespace platform {

void startSdl() {
  // Without this first, SDL_Init may fail.
  SDL_SetMainReady();
  if (SDL_Init(SDL_INIT_EVENTS) != 0) logWarn("SDL: ", SDL_GetError());
}

}  // namespace platform

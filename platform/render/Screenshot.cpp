#include "platform/render/Screenshot.h"

#include <SDL.h>
#include <SDL_image.h>

#include "platform/core/Log.h"

namespace platform {

bool savePng(SDL_Surface* surface, const std::filesystem::path& file) {
  if (!surface) return false;
  std::error_code ec;
  if (file.has_parent_path()) std::filesystem::create_directories(file.parent_path(), ec);
  // PNG of what is seen: no alpha channel from the window's pixels.
  SDL_Surface* rgb = SDL_ConvertSurfaceFormat(surface, SDL_PIXELFORMAT_RGB24, 0);
  if (!rgb) return false;
  bool ok = IMG_SavePNG(rgb, file.c_str()) == 0;
  if (!ok) logError("cannot write screenshot ", file.string(), ": ", IMG_GetError());
  SDL_FreeSurface(rgb);
  return ok;
}

}  // namespace platform

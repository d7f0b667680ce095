#include "platform/headless/HeadlessBackend.h"

#include <SDL.h>

#include "platform/display/Stage.h"
#include "platform/render/Compositor.h"
#include "platform/render/Screenshot.h"

namespace platform {

HeadlessBackend::HeadlessBackend(TtfFonts& fonts) : fonts_(fonts) {}
HeadlessBackend::~HeadlessBackend() = default;

bool HeadlessBackend::screenshot(Stage& stage, const std::filesystem::path& file) {
  if (!compositor_) compositor_ = std::make_unique<Compositor>(fonts_);
  SDL_Surface* s =
      SDL_CreateRGBSurfaceWithFormat(0, static_cast<int>(Stage::kWidth),
                                     static_cast<int>(Stage::kHeight), 32, SDL_PIXELFORMAT_RGB888);
  if (!s) return false;
  compositor_->invalidate();
  compositor_->draw(stage, s, true);
  bool ok = savePng(s, file);
  SDL_FreeSurface(s);
  return ok;
}

}  // namespace platform

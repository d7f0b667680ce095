#include "platform/render/RasterCache.h"

#include <SDL.h>
#include <cairo.h>
#include <pixman.h>

namespace platform {

Raster::Raster(SDL_Surface* s, int ox, int oy) : surface(s), offsetX(ox), offsetY(oy) {
  if (surface)
    image = pixman_image_create_bits(PIXMAN_a8r8g8b8, surface->w, surface->h,
                                     static_cast<std::uint32_t*>(surface->pixels), surface->pitch);
}

Raster::~Raster() {
  if (image) pixman_image_unref(image);
  if (surface) SDL_FreeSurface(surface);
}

std::size_t Raster::bytes() const {
  return surface ? static_cast<std::size_t>(surface->pitch) * static_cast<std::size_t>(surface->h)
                 : 0;
}

Upright::~Upright() {
  if (surface) cairo_surface_destroy(surface);
}

std::size_t Upright::bytes() const {
  if (!surface) return 0;
  return static_cast<std::size_t>(cairo_image_surface_get_stride(surface)) *
         static_cast<std::size_t>(cairo_image_surface_get_height(surface));
}

}  // namespace platform

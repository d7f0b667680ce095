/*
 * Releases the cairo surface an `Upright` holds, and reports its memory as stride times height,
 * zero without one.
 */
#include "platform/render/RasterCache.h"

#include <cairo.h>

namespace platform {

Upright::~Upright() {
  if (surface) cairo_surface_destroy(surface);
}

std::size_t Upright::bytes() const {
  if (!surface) return 0;
  return static_cast<std::size_t>(cairo_image_surface_get_stride(surface)) *
         static_cast<std::size_t>(cairo_image_surface_get_height(surface));
}

}  // namespace platform

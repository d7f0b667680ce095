/*
 * Opens librsvg on first request and fills a table of function pointers from it; both public
 * functions go through the one static holder in opened(), and a failed open yields null plus a
 * reason.
 */
#include "platform/render/DrawingLibrary.h"
#include "platform/render/Rasterize.h"

#include <mutex>

#include "platform/core/Log.h"
#include "platform/core/OpenedLibrary.h"

namespace platform {

namespace {

OpenedOnce<DrawingLibrary>& opened() {
  // librsvg's own dependencies (cairo, GLib, Pango, fontconfig) are searched
  // through it: they are the ones it draws with.
  static OpenedOnce<DrawingLibrary> drawing(
      "librsvg", {"librsvg-2.so.2"},
      [](const OpenedLibrary& so, DrawingLibrary& lib) -> std::string {
        // `&=` does not short-circuit, so binding goes on after a miss; a single missing name
        // still turns the result into an error text, while an empty text means every name was
        // found.
        bool all = true;
#define PLATFORM_DRAWING_BIND(name) all &= so.bind(lib.name, #name);
        PLATFORM_DRAWING_FUNCTIONS(PLATFORM_DRAWING_BIND)
#undef PLATFORM_DRAWING_BIND
        all &= so.bind(lib.objectRef, "g_object_ref");
        all &= so.bind(lib.pango_cairo_font_map_new, "pango_cairo_font_map_new");
        all &= so.bind(lib.pango_cairo_font_map_set_default, "pango_cairo_font_map_set_default");
        return all ? "" : "librsvg or a library it needs is too old: a function is missing";
      });
  return drawing;
}

}  // namespace

bool drawingLibraryOpen() {
  return opened().tried();
}

const DrawingLibrary* drawingLibrary(std::string* error) {
  std::string why;
  const DrawingLibrary* lib = opened().get(&why);
  if (!lib) {
    // Only the first failed call logs; later ones still hand the reason to a caller that passed
    // `error`.
    static std::once_flag said;
    std::call_once(said, [&why] { logError("cannot draw pictures: ", why); });
    if (error) *error = why;
  }
  return lib;
}

}  // namespace platform

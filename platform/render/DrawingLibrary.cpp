#include "platform/render/DrawingLibrary.h"

#include <mutex>

#include "platform/core/Log.h"
#include "platform/core/OpenedLibrary.h"

namespace platform {

const DrawingLibrary* drawingLibrary(std::string* error) {
  static std::once_flag once;
  static DrawingLibrary lib{};
  static bool ok = false;
  static std::string failure;
  std::call_once(once, [] {
    // librsvg's own dependencies (cairo, GLib, Pango, fontconfig) are searched
    // through it: they are the ones it draws with.
    OpenedLibrary so({"librsvg-2.so.2"});
    if (!so.ok()) {
      failure = "librsvg is not installed: " + so.error();
    } else {
      bool all = true;
#define PLATFORM_DRAWING_BIND(name) all &= so.bind(lib.name, #name);
      PLATFORM_DRAWING_FUNCTIONS(PLATFORM_DRAWING_BIND)
#undef PLATFORM_DRAWING_BIND
      all &= so.bind(lib.objectRef, "g_object_ref");
      all &= so.bind(lib.pango_cairo_font_map_new, "pango_cairo_font_map_new");
      all &= so.bind(lib.pango_cairo_font_map_set_default, "pango_cairo_font_map_set_default");
      const char* versions[] = {"rsvg_major_version", "rsvg_minor_version", "rsvg_micro_version"};
      for (int i = 0; i < 3; ++i) {
        const guint* v = nullptr;
        all &= so.bind(v, versions[i]);
        if (v) lib.rsvgVersion[i] = *v;
      }
      if (all)
        ok = true;
      else
        failure = "librsvg or a library it needs is too old: a function is missing";
    }
    if (!ok) logError("cannot draw pictures: ", failure);
  });
  if (!ok && error) *error = failure;
  return ok ? &lib : nullptr;
}

}  // namespace platform

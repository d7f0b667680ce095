#pragma once
// librsvg, with the cairo, GLib, Pango and fontconfig it brings, opened when a
// picture is first read or drawn rather than linked. Linked, they and the
// forty libraries they need load before the program starts, about 8 ms of
// every start; a start that shows the last start's first frame needs none of
// them before the window has it, and loads them afterwards.

#include <cairo.h>
#include <fontconfig/fontconfig.h>
#include <librsvg/rsvg.h>

#include <string>

namespace platform {

// The functions used, each found by its own name (none of them is a macro).
#define PLATFORM_DRAWING_FUNCTIONS(X)         \
  X(rsvg_handle_new_from_file)                \
  X(rsvg_handle_get_intrinsic_dimensions)     \
  X(rsvg_handle_get_intrinsic_size_in_pixels) \
  X(rsvg_handle_render_document)              \
  X(g_error_free)                             \
  X(g_object_unref)                           \
  X(cairo_arc)                                \
  X(cairo_close_path)                         \
  X(cairo_create)                             \
  X(cairo_destroy)                            \
  X(cairo_fill)                               \
  X(cairo_fill_preserve)                      \
  X(cairo_get_source)                         \
  X(cairo_image_surface_create_for_data)      \
  X(cairo_image_surface_create_from_png)      \
  X(cairo_image_surface_get_data)             \
  X(cairo_image_surface_get_format)           \
  X(cairo_image_surface_get_height)           \
  X(cairo_image_surface_get_stride)           \
  X(cairo_image_surface_get_width)            \
  X(cairo_matrix_init)                        \
  X(cairo_new_path)                           \
  X(cairo_paint)                              \
  X(cairo_pattern_set_filter)                 \
  X(cairo_rectangle)                          \
  X(cairo_scale)                              \
  X(cairo_set_line_width)                     \
  X(cairo_set_matrix)                         \
  X(cairo_set_source_rgb)                     \
  X(cairo_set_source_rgba)                    \
  X(cairo_set_source_surface)                 \
  X(cairo_status_to_string)                   \
  X(cairo_stroke)                             \
  X(cairo_surface_destroy)                    \
  X(cairo_surface_flush)                      \
  X(cairo_surface_set_device_scale)           \
  X(cairo_surface_status)                     \
  X(cairo_surface_write_to_png)               \
  X(FcConfigAppFontAddFile)                   \
  X(FcConfigCreate)                           \
  X(FcConfigDestroy)                          \
  X(FcConfigSetCurrent)

struct DrawingLibrary {
#define PLATFORM_DRAWING_MEMBER(name) decltype(&::name) name = nullptr;
  PLATFORM_DRAWING_FUNCTIONS(PLATFORM_DRAWING_MEMBER)
#undef PLATFORM_DRAWING_MEMBER
  /// g_object_ref is also a macro in GLib's header, hence another name.
  gpointer (*objectRef)(gpointer) = nullptr;
  /// Pango's own, for the fonts of artwork text (no Pango headers needed).
  void* (*pango_cairo_font_map_new)() = nullptr;
  void (*pango_cairo_font_map_set_default)(void*) = nullptr;
};

/// The libraries, opened once, on whichever thread first asks; null (with the
/// reason) when they cannot be. Thread-safe.
const DrawingLibrary* drawingLibrary(std::string* error = nullptr);

/// The same, where the library is known to be open: an SVG document was read.
inline const DrawingLibrary& drawing() {
  return *drawingLibrary();
}

}  // namespace platform

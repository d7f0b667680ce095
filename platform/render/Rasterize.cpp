#include "platform/render/Rasterize.h"

#include <dlfcn.h>
#include <pixman.h>
#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/render/DrawingLibrary.h"
#include "platform/render/SvgDocument.h"

namespace platform {
namespace {

constexpr int kMaxSide = 8192;

struct Canvas {
  PixelImage pixels;  ///< what cr draws into
  cairo_surface_t* surface = nullptr;
  cairo_t* cr = nullptr;
  int x0 = 0, y0 = 0, w = 0, h = 0;
  ~Canvas() {
    if (cr) drawing().cairo_destroy(cr);
    if (surface) drawing().cairo_surface_destroy(surface);
  }
};

/// A canvas covering the pixel box of `local` under the linear part of `t`,
/// with cr mapping local units to its pixels, drawing straight into a
/// PixelImage ready to composite.
bool openCanvas(Canvas& c, const Rect& local, const Affine& t) {
  if (!drawingLibrary()) return false;
  Affine lin{t.a, t.b, t.c, t.d, 0, 0};
  PixelRect box = rasterBox(local, lin);
  c.x0 = box.x;
  c.y0 = box.y;
  c.w = box.w;
  c.h = box.h;
  if (c.w <= 0 || c.h <= 0 || c.w > kMaxSide || c.h > kMaxSide) return false;
  c.pixels = PixelImage(c.w, c.h, true);
  if (!c.pixels) return false;
  PixelView v = c.pixels.view();
  c.surface = drawing().cairo_image_surface_create_for_data(
      reinterpret_cast<unsigned char*>(v.pixels), CAIRO_FORMAT_ARGB32, v.width, v.height, v.stride);
  if (drawing().cairo_surface_status(c.surface) != CAIRO_STATUS_SUCCESS) return false;
  cairo_matrix_t m;
  if (lin.axisAligned()) {
    // An uneven scale goes into the surface's device scale, so that what the
    // picture itself sees is at most a flip. Text in SVG is laid out under the
    // picture's own transform, and under an uneven one it comes out at the
    // wrong width (it no longer fits the shapes around it); this way it
    // stretches with them, and an even scale draws the very same pixels.
    double dx = std::fabs(lin.a), dy = std::fabs(lin.d);
    drawing().cairo_surface_set_device_scale(c.surface, dx, dy);
    drawing().cairo_matrix_init(&m, lin.a / dx, 0, 0, lin.d / dy, -c.x0 / dx, -c.y0 / dy);
  } else {
    drawing().cairo_matrix_init(&m, lin.a, lin.b, lin.c, lin.d, -c.x0, -c.y0);
  }
  c.cr = drawing().cairo_create(c.surface);
  drawing().cairo_set_matrix(c.cr, &m);
  return true;
}

std::uint32_t* row(const PixelView& v, int y) {
  return reinterpret_cast<std::uint32_t*>(reinterpret_cast<unsigned char*>(v.pixels) +
                                          static_cast<long>(y) * v.stride);
}

/// Shapes that meet edge to edge leave a seam of partly covered pixels where
/// the edge falls between two (cairo smooths each shape's edges on its own): a
/// backdrop drawn at 1920×1080 is see-through along them. A picture that
/// covers its whole box but for such seams is made whole, each seam pixel
/// showing the shapes that meet there at full strength; it then hides what
/// lies under it. Pictures with edges of their own (any pixel under half
/// covered) are left as drawn.
bool sealSeams(const PixelView& v) {
  long partial = 0;
  for (int y = 0; y < v.height; ++y) {
    const std::uint32_t* r = row(v, y);
    for (int x = 0; x < v.width; ++x) {
      std::uint32_t a = r[x] >> 24;
      if (a == 0xFF) continue;
      if (a < 0x80) return false;
      ++partial;
    }
  }
  if (partial * 50 > static_cast<long>(v.width) * v.height) return false;
  for (int y = 0; y < v.height && partial > 0; ++y) {
    std::uint32_t* r = row(v, y);
    for (int x = 0; x < v.width; ++x) {
      std::uint32_t p = r[x], a = p >> 24;
      if (a == 0xFF) continue;
      auto full = [&](int shift) {
        return std::min(255u, (((p >> shift) & 0xFF) * 255 + a / 2) / a);
      };
      r[x] = 0xFF000000u | (full(16) << 16) | (full(8) << 8) | full(0);
      --partial;
    }
  }
  return true;
}

/// Pictures from this size up are looked at for a single colour.
constexpr long kOneColourArea = 256 * 256;

/// A large picture of one colour throughout keeps that colour in place of its
/// pixels: a veil over a 1920×1080 window is 8 MB less, and is painted as a fill.
RasterPtr oneColour(RasterPtr r) {
  if (!r || !r->pixels) return r;
  PixelView v = r->pixels.view();
  if (static_cast<long>(v.width) * v.height < kOneColourArea) return r;
  const std::uint32_t first = v.at(0, 0);
  for (int y = 0; y < v.height; ++y) {
    const std::uint32_t* p = row(v, y);
    for (int x = 0; x < v.width; ++x)
      if (p[x] != first) return r;
  }
  auto out = std::make_shared<Raster>(PixelImage{}, r->offsetX, r->offsetY);
  out->opaque = r->opaque;
  out->colour = first;
  out->colourWidth = v.width;
  out->colourHeight = v.height;
  return out;
}

RasterPtr finish(Canvas& c) {
  drawing().cairo_surface_flush(c.surface);
  bool opaque = sealSeams(c.pixels.view());
  auto r = std::make_shared<Raster>(std::move(c.pixels), c.x0, c.y0);
  r->opaque = opaque;
  return r;
}

}  // namespace

PixelRect rasterBox(const Rect& local, const Affine& t) {
  Affine lin{t.a, t.b, t.c, t.d, 0, 0};
  Rect box = lin.mapRect(local);
  int x0 = static_cast<int>(std::floor(box.x)), y0 = static_cast<int>(std::floor(box.y));
  return {x0, y0, static_cast<int>(std::ceil(box.right())) - x0,
          static_cast<int>(std::ceil(box.bottom())) - y0};
}

RasterPtr rasterizeUpright(const SvgDocument& doc, double sx, double sy) {
  Canvas c;
  if (!openCanvas(c, doc.viewBox(), Affine::scale(sx, sy))) return nullptr;
  doc.draw(c.cr);
  return finish(c);
}

RasterPtr transformUpright(const Raster& src, double upSx, double upSy, const Rect& viewBox,
                           const Affine& toPixels) {
  // pixman alone, bilinear as cairo's good filter turns: a picture at rest at a
  // turn not met before comes from its kept upright drawing, and a start
  // whose pictures are all kept loads no drawing library for it.
  PixelView from = src.pixels.view();
  Affine lin{toPixels.a, toPixels.b, toPixels.c, toPixels.d, 0, 0};
  PixelRect box = rasterBox(viewBox, lin);
  if (!from.pixels || box.w <= 0 || box.h <= 0 || box.w > kMaxSide || box.h > kMaxSide ||
      std::fabs(lin.determinant()) < 1e-12)
    return nullptr;
  PixelImage pixels(box.w, box.h, true);
  if (!pixels) return nullptr;
  // A pixel of the result, from the box's corner, to a pixel of the upright drawing.
  Affine toSource = Affine::translate(-src.offsetX, -src.offsetY) * Affine::scale(upSx, upSy) *
                    lin.inverse() * Affine::translate(box.x, box.y);
  pixman_transform_t t;
  pixman_transform_init_identity(&t);
  t.matrix[0][0] = pixman_double_to_fixed(toSource.a);
  t.matrix[1][0] = pixman_double_to_fixed(toSource.b);
  t.matrix[0][1] = pixman_double_to_fixed(toSource.c);
  t.matrix[1][1] = pixman_double_to_fixed(toSource.d);
  t.matrix[0][2] = pixman_double_to_fixed(toSource.tx);
  t.matrix[1][2] = pixman_double_to_fixed(toSource.ty);
  pixman_image_t* s =
      pixman_image_create_bits(PIXMAN_a8r8g8b8, from.width, from.height, from.pixels, from.stride);
  PixelView to = pixels.view();
  pixman_image_t* d =
      pixman_image_create_bits(PIXMAN_a8r8g8b8, to.width, to.height, to.pixels, to.stride);
  pixman_image_set_transform(s, &t);
  pixman_image_set_filter(s, PIXMAN_FILTER_BILINEAR, nullptr, 0);
  pixman_image_composite32(PIXMAN_OP_SRC, s, nullptr, d, 0, 0, 0, 0, 0, 0, box.w, box.h);
  pixman_image_unref(d);
  pixman_image_unref(s);
  bool opaque = sealSeams(pixels.view());
  auto r = std::make_shared<Raster>(std::move(pixels), box.x, box.y);
  r->opaque = opaque;
  return r;
}

std::string drawingFilesStamp() {
  // The drawing libraries sit beside pixman, which is linked and so already
  // loaded: its own file tells the folder.
  Dl_info info{};
  std::filesystem::path dir;
  if (::dladdr(reinterpret_cast<void*>(&pixman_version_string), &info) && info.dli_fname)
    dir = std::filesystem::path(info.dli_fname).parent_path();
  std::string s = "pixman " + std::string(pixman_version_string());
  if (const char* path = std::getenv("LD_LIBRARY_PATH")) s.append("; search ").append(path);
  for (const char* name : {"librsvg-2.so.2", "libcairo.so.2", "libpango-1.0.so.0",
                           "libpangocairo-1.0.so.0", "libpangoft2-1.0.so.0", "libfontconfig.so.1",
                           "libfreetype.so.6", "libharfbuzz.so.0", "libxml2.so.2"}) {
    struct stat st {};
    s.append("; ").append(name).append(" ");
    if (dir.empty() || ::stat((dir / name).c_str(), &st) != 0) {
      s.append("?");
      continue;
    }
    s.append(std::to_string(st.st_size))
        .append("@")
        .append(std::to_string(st.st_mtim.tv_sec))
        .append(".")
        .append(std::to_string(st.st_mtim.tv_nsec))
        .append(" #")
        .append(std::to_string(st.st_ino));
  }
  return s;
}

RasterPtr rasterizeSvg(const SvgDocument& doc, const Affine& toPixels) {
  if (!toPixels.axisAligned()) {
    // librsvg 2.54 refuses some documents under a turn of 45° or more: draw the
    // picture upright at its scale, then turn the pixels with cairo.
    double sx = std::hypot(toPixels.a, toPixels.b), sy = std::hypot(toPixels.c, toPixels.d);
    auto up = rasterizeUpright(doc, sx, sy);
    return up ? transformUpright(*up, sx, sy, doc.viewBox(), toPixels) : nullptr;
  }
  Canvas c;
  if (!openCanvas(c, doc.viewBox(), toPixels)) return nullptr;
  doc.draw(c.cr);
  return oneColour(finish(c));
}

RasterPtr rasterizeRect(double w, double h, double radius, std::uint32_t fill, double fillAlpha,
                        std::optional<std::uint32_t> stroke, double strokeWidth,
                        const Affine& toPixels) {
  Canvas c;
  if (!openCanvas(c, {0, 0, w, h}, toPixels)) return nullptr;
  cairo_t* cr = c.cr;
  double r = std::min({radius, w / 2, h / 2});
  double inset = stroke ? strokeWidth / 2 : 0;
  double x = inset, y = inset, rw = w - 2 * inset, rh = h - 2 * inset;
  drawing().cairo_new_path(cr);
  if (r > 0) {
    constexpr double pi = 3.14159265358979323846;
    drawing().cairo_arc(cr, x + rw - r, y + r, r, -pi / 2, 0);
    drawing().cairo_arc(cr, x + rw - r, y + rh - r, r, 0, pi / 2);
    drawing().cairo_arc(cr, x + r, y + rh - r, r, pi / 2, pi);
    drawing().cairo_arc(cr, x + r, y + r, r, pi, 3 * pi / 2);
    drawing().cairo_close_path(cr);
  } else {
    drawing().cairo_rectangle(cr, x, y, rw, rh);
  }
  auto channel = [](std::uint32_t rgb, int shift) { return ((rgb >> shift) & 0xFF) / 255.0; };
  drawing().cairo_set_source_rgba(cr, channel(fill, 16), channel(fill, 8), channel(fill, 0),
                                  fillAlpha);
  if (stroke) {
    drawing().cairo_fill_preserve(cr);
    drawing().cairo_set_source_rgb(cr, channel(*stroke, 16), channel(*stroke, 8),
                                   channel(*stroke, 0));
    drawing().cairo_set_line_width(cr, strokeWidth);
    drawing().cairo_stroke(cr);
  } else {
    drawing().cairo_fill(cr);
  }
  return finish(c);
}

PixelImage stretchImage(const PixelImage& src, int w, int h) {
  // pixman alone (no drawing library): text stretched with an uneven window
  // must not load librsvg on a start whose pictures are all kept.
  PixelImage out(w, h, src.hasAlpha());
  PixelView from = src.view(), to = out.view();
  if (!out || !from.pixels || from.width <= 0 || from.height <= 0) return out;
  pixman_format_code_t format = src.hasAlpha() ? PIXMAN_a8r8g8b8 : PIXMAN_x8r8g8b8;
  pixman_image_t* s =
      pixman_image_create_bits(format, from.width, from.height, from.pixels, from.stride);
  pixman_image_t* d = pixman_image_create_bits(format, to.width, to.height, to.pixels, to.stride);
  double kx = static_cast<double>(from.width) / w, ky = static_cast<double>(from.height) / h;
  pixman_transform_t t;
  pixman_transform_init_scale(&t, pixman_double_to_fixed(kx), pixman_double_to_fixed(ky));
  pixman_image_set_transform(s, &t);
  pixman_image_set_repeat(s, PIXMAN_REPEAT_PAD);
  if (kx > 1 / 0.75 || ky > 1 / 0.75) {
    // Shrunk by more than a quarter: every source pixel counts, as cairo's
    // good filter does, rather than two in each direction.
    int n = 0;
    pixman_fixed_t* params = pixman_filter_create_separable_convolution(
        &n, pixman_double_to_fixed(std::max(kx, 1.0)), pixman_double_to_fixed(std::max(ky, 1.0)),
        PIXMAN_KERNEL_BOX, PIXMAN_KERNEL_BOX, PIXMAN_KERNEL_BOX, PIXMAN_KERNEL_BOX, 4, 4);
    pixman_image_set_filter(s, PIXMAN_FILTER_SEPARABLE_CONVOLUTION, params, n);
    std::free(params);
  } else {
    pixman_image_set_filter(s, PIXMAN_FILTER_BILINEAR, nullptr, 0);
  }
  pixman_image_composite32(PIXMAN_OP_SRC, s, nullptr, d, 0, 0, 0, 0, 0, 0, w, h);
  pixman_image_unref(d);
  pixman_image_unref(s);
  return out;
}

}  // namespace platform

#include "platform/render/Rasterize.h"

#include <SDL.h>
#include <cairo.h>

#include <cmath>

#include "platform/render/SvgDocument.h"

namespace platform {
namespace {

constexpr int kMaxSide = 8192;

struct Canvas {
  cairo_surface_t* surface = nullptr;
  cairo_t* cr = nullptr;
  int x0 = 0, y0 = 0, w = 0, h = 0;
  ~Canvas() {
    if (cr) cairo_destroy(cr);
    if (surface) cairo_surface_destroy(surface);
  }
};

/// A canvas covering the pixel box of `local` under the linear part of `t`,
/// with cr mapping local units to its pixels.
bool openCanvas(Canvas& c, const Rect& local, const Affine& t) {
  Affine lin{t.a, t.b, t.c, t.d, 0, 0};
  Rect box = lin.mapRect(local);
  c.x0 = static_cast<int>(std::floor(box.x));
  c.y0 = static_cast<int>(std::floor(box.y));
  c.w = static_cast<int>(std::ceil(box.right())) - c.x0;
  c.h = static_cast<int>(std::ceil(box.bottom())) - c.y0;
  if (c.w <= 0 || c.h <= 0 || c.w > kMaxSide || c.h > kMaxSide) return false;
  c.surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, c.w, c.h);
  if (cairo_surface_status(c.surface) != CAIRO_STATUS_SUCCESS) return false;
  c.cr = cairo_create(c.surface);
  cairo_matrix_t m;
  cairo_matrix_init(&m, lin.a, lin.b, lin.c, lin.d, -c.x0, -c.y0);
  cairo_set_matrix(c.cr, &m);
  return true;
}

/// Cairo keeps premultiplied alpha; SDL blends straight alpha.
RasterPtr finish(Canvas& c) {
  cairo_surface_flush(c.surface);
  SDL_Surface* out = SDL_CreateRGBSurfaceWithFormat(0, c.w, c.h, 32, SDL_PIXELFORMAT_ARGB8888);
  if (!out) return nullptr;
  const unsigned char* src = cairo_image_surface_get_data(c.surface);
  int srcStride = cairo_image_surface_get_stride(c.surface);
  std::uint32_t allAlpha = 0xFF;
  for (int y = 0; y < c.h; ++y) {
    const auto* s = reinterpret_cast<const std::uint32_t*>(src + y * srcStride);
    auto* d =
        reinterpret_cast<std::uint32_t*>(static_cast<unsigned char*>(out->pixels) + y * out->pitch);
    for (int x = 0; x < c.w; ++x) {
      d[x] = s[x];
      allAlpha &= s[x] >> 24;
    }
  }
  auto r = std::make_shared<Raster>(out, c.x0, c.y0);
  r->opaque = allAlpha == 0xFF && c.w > 0 && c.h > 0;
  return r;
}

}  // namespace

UprightPtr rasterizeUpright(const SvgDocument& doc, double sx, double sy) {
  Canvas c;
  if (!openCanvas(c, doc.viewBox(), Affine::scale(sx, sy))) return nullptr;
  doc.draw(c.cr);
  cairo_surface_flush(c.surface);
  auto up = std::make_shared<Upright>();
  up->surface = cairo_surface_reference(c.surface);
  up->x0 = c.x0;
  up->y0 = c.y0;
  up->sx = sx;
  up->sy = sy;
  return up;
}

void premultiply(SDL_Surface* s) {
  if (!s || s->format->format != SDL_PIXELFORMAT_ARGB8888) return;
  for (int y = 0; y < s->h; ++y) {
    auto* p =
        reinterpret_cast<std::uint32_t*>(static_cast<unsigned char*>(s->pixels) + y * s->pitch);
    for (int x = 0; x < s->w; ++x) {
      std::uint32_t v = p[x], a = v >> 24;
      if (a == 255) continue;
      auto ch = [&](int shift) { return (((v >> shift) & 0xFF) * a + 127) / 255; };
      p[x] = (a << 24) | (ch(16) << 16) | (ch(8) << 8) | ch(0);
    }
  }
}

RasterPtr transformUpright(const Upright& src, const Rect& viewBox, const Affine& toPixels) {
  Canvas c;
  if (!src.surface || !openCanvas(c, viewBox, toPixels)) return nullptr;
  // c.cr maps the picture's units to pixels; the source's pixels are units × scale.
  cairo_scale(c.cr, 1 / src.sx, 1 / src.sy);
  cairo_set_source_surface(c.cr, src.surface, src.x0, src.y0);
  cairo_pattern_set_filter(cairo_get_source(c.cr), CAIRO_FILTER_GOOD);
  cairo_paint(c.cr);
  return finish(c);
}

RasterPtr rasterizeSvg(const SvgDocument& doc, const Affine& toPixels) {
  if (!toPixels.axisAligned()) {
    // librsvg 2.54 refuses some documents under a turn of 45° or more: draw the
    // picture upright at its scale, then turn the pixels with cairo.
    auto up = rasterizeUpright(doc, std::hypot(toPixels.a, toPixels.b),
                               std::hypot(toPixels.c, toPixels.d));
    return up ? transformUpright(*up, doc.viewBox(), toPixels) : nullptr;
  }
  Canvas c;
  if (!openCanvas(c, doc.viewBox(), toPixels)) return nullptr;
  doc.draw(c.cr);
  return finish(c);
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
  cairo_new_path(cr);
  if (r > 0) {
    constexpr double pi = 3.14159265358979323846;
    cairo_arc(cr, x + rw - r, y + r, r, -pi / 2, 0);
    cairo_arc(cr, x + rw - r, y + rh - r, r, 0, pi / 2);
    cairo_arc(cr, x + r, y + rh - r, r, pi / 2, pi);
    cairo_arc(cr, x + r, y + r, r, pi, 3 * pi / 2);
    cairo_close_path(cr);
  } else {
    cairo_rectangle(cr, x, y, rw, rh);
  }
  auto channel = [](std::uint32_t rgb, int shift) { return ((rgb >> shift) & 0xFF) / 255.0; };
  cairo_set_source_rgba(cr, channel(fill, 16), channel(fill, 8), channel(fill, 0), fillAlpha);
  if (stroke) {
    cairo_fill_preserve(cr);
    cairo_set_source_rgb(cr, channel(*stroke, 16), channel(*stroke, 8), channel(*stroke, 0));
    cairo_set_line_width(cr, strokeWidth);
    cairo_stroke(cr);
  } else {
    cairo_fill(cr);
  }
  return finish(c);
}

}  // namespace platform

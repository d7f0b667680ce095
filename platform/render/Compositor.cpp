#include "platform/render/Compositor.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <unordered_map>

#include <pixman.h>

#include "platform/display/Art.h"
#include "platform/display/Shape.h"
#include "platform/display/Stage.h"
#include "platform/display/TextField.h"
#include "platform/render/Rasterize.h"
#include "platform/render/SvgDocument.h"
#include "platform/render/TextDrawer.h"

namespace platform {
namespace {

constexpr std::uint32_t kBackground = 0x000000;
constexpr std::uint32_t kFocusColour = 0xF6C343;
constexpr std::uint32_t kSelection = 0xBDE6FA;
constexpr int kMaxDepth = 64;

PixelRect pixelBox(const Rect& r) {
  int x0 = static_cast<int>(std::floor(r.x)), y0 = static_cast<int>(std::floor(r.y));
  int x1 = static_cast<int>(std::ceil(r.right())), y1 = static_cast<int>(std::ceil(r.bottom()));
  return {x0, y0, x1 - x0, y1 - y0};
}

/// Quantised linear part of a transform, for cache keys.
std::string linearKey(const Affine& t) {
  char buf[96];
  std::snprintf(buf, sizeof buf, "%.3f,%.3f,%.3f,%.3f", t.a, t.b, t.c, t.d);
  return buf;
}

/// While a picture turns or scales, near transforms share one raster: scale in
/// steps of about 3 %, turns in steps of 3°. At rest it is drawn exactly.
Affine quantised(const Affine& t) {
  double sx = std::hypot(t.a, t.b), sy = std::hypot(t.c, t.d);
  if (sx <= 0 || sy <= 0) return t;
  double turn = std::atan2(t.b, t.a);
  bool flipped = t.determinant() < 0;
  auto step = [](double s) { return std::exp2(std::round(std::log2(s) * 24) / 24); };
  sx = step(sx);
  sy = step(sy) * (flipped ? -1 : 1);
  constexpr double kTurnStep = 3 * 3.14159265358979323846 / 180;
  turn = std::round(turn / kTurnStep) * kTurnStep;
  double cs = std::cos(turn), sn = std::sin(turn);
  return {cs * sx, sn * sx, -sn * sy, cs * sy, t.tx, t.ty};
}

bool sameLinear(const Affine& x, const Affine& y) {
  return x.a == y.a && x.b == y.b && x.c == y.c && x.d == y.d;
}

}  // namespace

Compositor::Compositor(TextDrawer& fonts)
    : fonts_(fonts), cache_(24u << 20), uprights_(16u << 20) {}
Compositor::~Compositor() {
  for (auto* m : masks_)
    if (m) pixman_image_unref(m);
}

void Compositor::setKeepAspect(bool keep, std::uint32_t bandRgb) {
  if (keep == keepAspect_ && bandRgb == bandRgb_) return;
  keepAspect_ = keep;
  bandRgb_ = bandRgb;
  invalidate();
}

Affine Compositor::stageToPixels(const Stage& stage, int w, int h) const {
  const DisplaySettings& ds = stage.displaySettings();
  double fx = w / Stage::kWidth, fy = h / Stage::kHeight;
  auto scale = ds.scale;
  auto align = ds.align;
  if (keepAspect_) {
    scale = DisplaySettings::Scale::ShowAll;
    align = DisplaySettings::Align::Center;
  }
  if (scale == DisplaySettings::Scale::ExactFit) return Affine::scale(fx, fy);
  double s = scale == DisplaySettings::Scale::ShowAll ? std::min(fx, fy) : 1.0;
  if (align == DisplaySettings::Align::TopLeft) return Affine::scale(s, s);
  // Whole pixels, so that pictures land on the grid they were drawn for.
  double ox = std::floor((w - Stage::kWidth * s) / 2),
         oy = std::floor((h - Stage::kHeight * s) / 2);
  return Affine{s, 0, 0, s, ox, oy};
}

void Compositor::addBands(const PixelRect& content) {
  const PixelRect bands[] = {{0, 0, width_, content.y},
                             {0, content.bottom(), width_, height_ - content.bottom()},
                             {0, content.y, content.x, content.h},
                             {content.right(), content.y, width_ - content.right(), content.h}};
  PixelRect all{0, 0, width_, height_};
  for (int i = 0; i < 4; ++i) addFill(this, i, bandRgb_, bands[i], 1.0, all);
}

pixman_image_t* Compositor::opacityMask(std::uint8_t alpha) {
  pixman_image_t*& m = masks_[alpha];
  if (!m) {
    pixman_color_t c{0, 0, 0, static_cast<std::uint16_t>(alpha * 257)};
    m = pixman_image_create_solid_fill(&c);
  }
  return m;
}

void Compositor::addRaster(const void* el, int part, RasterPtr r, const Affine& t, double alpha,
                           const PixelRect& clip) {
  if (!r || !r->pixels) return;
  PixelRect dest{static_cast<int>(std::lround(t.tx)) + r->offsetX,
                 static_cast<int>(std::lround(t.ty)) + r->offsetY, r->pixels.width(),
                 r->pixels.height()};
  auto a = static_cast<std::uint8_t>(std::clamp(std::lround(alpha * 255), 0l, 255l));
  if (a == 0 || intersect(dest, clip).area() == 0) return;
  items_.push_back({el, part, std::move(r), 0, dest, clip, a});
}

void Compositor::addFill(const void* el, int part, std::uint32_t rgb, PixelRect dest, double alpha,
                         const PixelRect& clip) {
  auto a = static_cast<std::uint8_t>(std::clamp(std::lround(alpha * 255), 0l, 255l));
  if (a == 0 || intersect(dest, clip).area() == 0) return;
  items_.push_back({el, part, nullptr, rgb, dest, clip, a});
}

std::string Compositor::artKey(const SvgDocument& doc, const Affine& t) {
  return "svg:" + doc.file().string() + "|" + linearKey(t);
}

void Compositor::adopt(int w, int h, const std::string& key, RasterPtr raster) {
  if (w != width_ || h != height_) {
    width_ = w;
    height_ = h;
    stage_ = nullptr;  // the first draw still starts whole
    resetCaches();
  }
  cache_.put(key, std::move(raster));
}

void Compositor::resetCaches() {
  cache_.clear();
  uprights_.clear();
  // Enough for a screen's pictures and a little motion, within the memory an
  // old laptop can spare: about 5 MB at 800×600 and 11 MB at 1920×1080.
  std::size_t windowBytes = static_cast<std::size_t>(width_) * height_ * 4;
  cache_.setBudget((3u << 20) + windowBytes);
  uprights_.setBudget((1u << 20) + windowBytes / 2);
}

RasterPtr Compositor::movingRaster(const SvgDocument& doc, const Affine& t) {
  // Resample one upright drawing per size band (quarter octaves, rounded up so
  // nothing is blown up) instead of drawing the vectors again every frame.
  auto band = [](double s) { return std::exp2(std::ceil(std::log2(std::max(s, 1e-3)) * 4) / 4); };
  double bx = band(std::hypot(t.a, t.b)), by = band(std::hypot(t.c, t.d));
  char buf[64];
  std::snprintf(buf, sizeof buf, "|%.4f,%.4f", bx, by);
  std::string key = "up:" + doc.file().string() + buf;
  UprightPtr up = uprights_.get(key);
  if (!up) {
    up = rasterizeUpright(doc, bx, by);
    uprights_.put(key, up);
  }
  return up ? transformUpright(*up, doc.viewBox(), t) : nullptr;
}

RasterPtr Compositor::rectRaster(double w, double h, double radius, std::uint32_t fill,
                                 double fillAlpha, std::optional<std::uint32_t> stroke,
                                 double strokeWidth, const Affine& t) {
  char buf[160];
  std::snprintf(buf, sizeof buf, "rect:%.2f,%.2f,%.2f,%06x,%.3f,%d,%06x,%.2f|", w, h, radius, fill,
                fillAlpha, stroke ? 1 : 0, stroke ? *stroke : 0, strokeWidth);
  std::string key = buf + linearKey(t);
  if (auto r = cache_.get(key)) return r;
  auto r = rasterizeRect(w, h, radius, fill, fillAlpha, stroke, strokeWidth, t);
  cache_.put(key, r);
  return r;
}

void Compositor::collect(const Element& e, const Affine& toPixels, double alpha, PixelRect clip,
                         int depth) {
  if (!e.visible() || !e.present() || e.alpha() <= 0 || depth > kMaxDepth) return;
  Affine t = toPixels * e.localTransform();
  // Squashed flat (a scale tween passing through 0): nothing to see inside.
  if (std::fabs(t.determinant()) < 1e-9) return;
  double a = alpha * std::min(1.0, e.alpha());
  if (e.clip()) clip = intersect(clip, pixelBox(t.mapRect(*e.clip())));
  if (clip.area() == 0) return;

  switch (e.kind()) {
    case ElementKind::Art: {
      const auto& art = static_cast<const Art&>(e);
      const SvgDocument* doc = art.document().get();
      if (!doc) break;
      // Off the window (a title about to drop in): nothing to draw yet.
      if (intersect(pixelBox(t.mapRect(doc->viewBox())), clip).empty()) break;
      Motion& m = motion_[&e];
      bool moving = m.frame != 0 && !sameLinear(m.linear, t);
      m.linear = t;
      m.frame = frameNo_;
      Affine use = moving ? quantised(t) : t;
      std::string key = artKey(*doc, use);
      RasterPtr r = cache_.get(key);
      if (!r) {
        auto t0 = std::chrono::steady_clock::now();
        r = moving ? movingRaster(*doc, use) : rasterizeSvg(*doc, use);
        if (getenv("TRACE_RASTER"))
          fprintf(stderr, "RASTER %s %s %s\n", doc->file().filename().c_str(),
                  moving ? "moving" : "still", linearKey(use).c_str());
        cache_.put(key, r);
        if (current_) {
          ++current_->rasterised;
          current_->rasterMs +=
              std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0)
                  .count();
        }
      }
      addRaster(&e, 0, r, use, a, clip);
      break;
    }
    case ElementKind::Shape: {
      const auto& s = static_cast<const Shape&>(e);
      if (t.axisAligned() && s.radius() <= 0 && !s.stroke() && s.fillAlpha() >= 1) {
        addFill(&e, 0, s.fill(), pixelBox(t.mapRect(s.localBounds())), a, clip);
      } else {
        addRaster(&e, 0,
                  rectRaster(s.width(), s.height(), s.radius(), s.fill(), s.fillAlpha(), s.stroke(),
                             1.5, t),
                  t, a, clip);
      }
      break;
    }
    case ElementKind::Text:
    case ElementKind::Input:
      collectText(static_cast<const TextField&>(e), t, a, clip);
      break;
    default:
      break;
  }
  for (std::size_t i = 0; i < e.numChildren(); ++i) collect(*e.childAt(i), t, a, clip, depth + 1);
}

void Compositor::collectText(const TextField& f, const Affine& t, double alpha, PixelRect clip) {
  const TextStyle& st = f.style();
  double pad = f.padding();
  if (f.background() || f.border()) {
    addRaster(&f, 0,
              rectRaster(f.width(), f.height(), 8, f.background().value_or(0xFFFFFF),
                         f.background() ? 1.0 : 0.0, f.border(), 2, t),
              t, alpha, clip);
  }
  PixelRect box = intersect(
      clip, pixelBox(t.mapRect(Rect{pad / 2, pad / 2, f.width() - pad, f.height() - pad})));
  if (box.area() == 0) return;

  double sy = std::hypot(t.c, t.d), sx = std::hypot(t.a, t.b);
  int px = std::max(1, static_cast<int>(std::lround(st.size * sy)));
  double lineH = st.lineHeight();
  double fontH = fonts_.lineHeight(st, px) / std::max(sy, 1e-6);
  const auto& lines = f.lines();
  int first = f.scrollV() - 1;
  int count = f.visibleLineCount() + 1;  // a partly shown line at the bottom
  double inner = f.width() - 2 * pad;
  std::size_t selB = f.selectionBegin(), selE = f.selectionEnd();
  bool showSelection = f.focused() && selB != selE;
  const std::string& text = f.text();

  for (int i = first; i < first + count && i < static_cast<int>(lines.size()); ++i) {
    const auto& line = lines[static_cast<std::size_t>(i)];
    std::string_view lv(text.data() + line.begin, line.end - line.begin);
    double width = fonts_.measure(st, lv);
    double x = pad + (st.align == TextStyle::Align::Center  ? (inner - width) / 2
                      : st.align == TextStyle::Align::Right ? inner - width
                                                            : 0);
    if (!f.multiline() && f.scrollH() > 0) x = pad - f.scrollH();  // a long line, scrolled
    double top = pad + (i - first) * lineH;
    double y = top + (lineH - fontH) / 2;
    int part = 16 + i * 4;

    if (showSelection && selE > line.begin && selB < line.end + 1) {
      std::size_t b = std::max(selB, line.begin) - line.begin;
      std::size_t e = std::min(selE, line.end) - line.begin;
      double x0 = x + fonts_.measure(st, lv.substr(0, b));
      double x1 = x + fonts_.measure(st, lv.substr(0, e));
      addFill(&f, part, kSelection,
              pixelBox(t.mapRect(Rect{x0, top, std::max(2.0, x1 - x0), lineH})), alpha, box);
    }
    if (!lv.empty()) {
      char buf[96];
      std::snprintf(buf, sizeof buf, "text:%s,%d,%06x,%d,%.3f|", st.font.c_str(), st.bold ? 1 : 0,
                    st.color, px, sx / std::max(sy, 1e-6));
      std::string key = buf + std::string(lv);
      RasterPtr r = cache_.get(key);
      if (!r) {
        PixelImage line = fonts_.drawLine(st, lv, px);
        if (line && std::fabs(sx - sy) > 0.01 * sy) {
          // A window stretched unevenly stretches the text with it, to just the
          // width the line was laid out at.
          int w = std::max(1, static_cast<int>(std::lround(width * sx)));
          line = stretchImage(line, w, line.height());
        }
        r = line ? std::make_shared<Raster>(std::move(line), 0, 0) : nullptr;
        cache_.put(key, r);
      }
      Affine at = t * Affine::translate(x, y);
      addRaster(&f, part + 1, r, Affine{1, 0, 0, 1, at.tx, at.ty}, alpha, box);
    }
    if (f.focused() && f.editable() && f.caret() >= line.begin && f.caret() <= line.end &&
        (i + 1 >= static_cast<int>(lines.size()) ||
         f.caret() < lines[static_cast<std::size_t>(i) + 1].begin)) {
      double cx = x + fonts_.measure(st, lv.substr(0, f.caret() - line.begin));
      addFill(&f, part + 2, st.color, pixelBox(t.mapRect(Rect{cx, top + 2, 2, lineH - 4})), alpha,
              box);
    }
  }
  if (f.focused() && f.stage() && f.stage()->focusRectEnabled()) {
    addRaster(&f, 3, rectRaster(f.width() + 6, f.height() + 6, 10, 0, 0.0, kFocusColour, 3, t),
              t * Affine::translate(-3, -3), alpha, clip);
  }
}

std::vector<PixelRect> Compositor::damage(const std::vector<Item>& now) const {
  std::vector<PixelRect> rects;
  struct Seen {
    const Item* item;
    std::size_t order;
  };
  auto keyOf = [](const Item& i) {
    return reinterpret_cast<std::uintptr_t>(i.element) * 131 + static_cast<std::uintptr_t>(i.part);
  };
  std::unordered_map<std::uintptr_t, Seen> before;
  before.reserve(previous_.size());
  for (std::size_t i = 0; i < previous_.size(); ++i)
    before[keyOf(previous_[i])] = {&previous_[i], i};
  std::size_t lastOrder = 0;
  bool reordered = false;
  for (const auto& it : now) {
    auto found = before.find(keyOf(it));
    PixelRect vis = intersect(it.dest, it.clip);
    if (found == before.end()) {
      rects.push_back(vis);
      continue;
    }
    const Item& old = *found->second.item;
    if (found->second.order < lastOrder) reordered = true;
    lastOrder = found->second.order;
    bool same = old.raster == it.raster && old.fill == it.fill && old.alpha == it.alpha &&
                old.dest == it.dest && old.clip == it.clip;
    if (!same) {
      rects.push_back(vis);
      rects.push_back(intersect(old.dest, old.clip));
    }
    before.erase(found);
  }
  for (const auto& [k, seen] : before) rects.push_back(intersect(seen.item->dest, seen.item->clip));
  if (reordered) return {PixelRect{0, 0, width_, height_}};
  std::erase_if(rects, [](const PixelRect& r) { return r.empty(); });
  return rects;
}

void Compositor::paint(pixman_image_t* target, const PixelRect& areaRect) {
  // Whatever lies under the topmost picture that covers the whole area with
  // solid pixels cannot show: a screen's backdrop hides the screens below it.
  std::size_t first = items_.size();
  while (first > 0) {
    const Item& it = items_[first - 1];
    bool solid = it.alpha == 255 && (it.raster ? it.raster->opaque : true);
    PixelRect shown = intersect(intersect(it.dest, it.clip), areaRect);
    if (solid && shown == areaRect) break;
    --first;
  }
  auto fill = [&](std::uint32_t rgb, std::uint8_t alpha, const PixelRect& r) {
    // Premultiplied, in pixman's 16 bits a channel.
    auto ch = [&](int shift) {
      return static_cast<std::uint16_t>(((rgb >> shift) & 0xFF) * 257u * alpha / 255u);
    };
    pixman_color_t c{ch(16), ch(8), ch(0), static_cast<std::uint16_t>(alpha * 257)};
    pixman_rectangle16_t box{static_cast<std::int16_t>(r.x), static_cast<std::int16_t>(r.y),
                             static_cast<std::uint16_t>(r.w), static_cast<std::uint16_t>(r.h)};
    pixman_image_fill_rectangles(alpha == 255 ? PIXMAN_OP_SRC : PIXMAN_OP_OVER, target, &c, 1,
                                 &box);
  };
  if (first == 0)
    fill(kBackground, 255, areaRect);
  else
    --first;
  for (std::size_t i = first; i < items_.size(); ++i) {
    const Item& it = items_[i];
    PixelRect c = intersect(intersect(it.dest, it.clip), areaRect);
    if (c.area() == 0) continue;
    if (!it.raster) {
      fill(it.fill, it.alpha, c);
      continue;
    }
    pixman_op_t op = it.raster->opaque && it.alpha == 255 ? PIXMAN_OP_SRC : PIXMAN_OP_OVER;
    pixman_image_composite32(op, it.raster->pixels.pixman(),
                             it.alpha == 255 ? nullptr : opacityMask(it.alpha), target,
                             c.x - it.dest.x, c.y - it.dest.y, 0, 0, c.x, c.y, c.w, c.h);
  }
}

Compositor::Frame Compositor::draw(Stage& stage, const PixelView& target, bool full) {
  Frame frame;
  if (!target.pixels || target.width <= 0 || target.height <= 0) return frame;
  if (target.width != width_ || target.height != height_ || &stage != stage_) {
    // Pictures are drawn for one window size; a new size needs new ones.
    if (target.width != width_ || target.height != height_) {
      width_ = target.width;
      height_ = target.height;
      resetCaches();
    }
    stage_ = &stage;
    full = true;
  }
  if (!full && haveFrame_ && stage.version() == drawnVersion_) return frame;

  items_.clear();
  ++frameNo_;
  current_ = &frame;
  PixelRect all{0, 0, width_, height_};
  Affine toPixels = stageToPixels(stage, width_, height_);
  if (!sameLinear(toPixels, placed_) || toPixels.tx != placed_.tx || toPixels.ty != placed_.ty) {
    // A new window size or fit moves every picture, but none of them is in
    // motion: each is drawn sharp at once.
    motion_.clear();
    placed_ = toPixels;
  }
  PixelRect content =
      intersect(all, pixelBox(toPixels.mapRect({0, 0, Stage::kWidth, Stage::kHeight})));
  if (content != all) addBands(content);
  for (std::size_t i = 0; i < stage.numChildren(); ++i)
    collect(*stage.childAt(i), toPixels, 1.0, content, 0);
  frame.items = static_cast<int>(items_.size());
  std::erase_if(motion_, [this](const auto& kv) { return kv.second.frame != frameNo_; });
  current_ = nullptr;

  std::vector<PixelRect> dirty;
  if (full || !haveFrame_) {
    dirty.push_back(all);
  } else {
    dirty = damage(items_);
    // Many small changes cost more to track than to repaint as one.
    long total = 0;
    PixelRect bound;
    for (auto& r : dirty) {
      r = intersect(r, all);
      total += r.area();
      bound = unite(bound, r);
    }
    std::erase_if(dirty, [](const PixelRect& r) { return r.empty(); });
    if (dirty.size() > 24 || bound.area() <= total * 5 / 4)
      dirty = dirty.empty() ? dirty : std::vector<PixelRect>{bound};
    if (bound.area() > all.area() * 6 / 10) dirty = {all};
  }
  pixman_image_t* canvas =
      pixman_image_create_bits(PIXMAN_x8r8g8b8, width_, height_, target.pixels, target.stride);
  if (!canvas) return frame;
  for (const auto& r : dirty) {
    paint(canvas, r);
    frame.pixels += r.area();
  }
  pixman_image_unref(canvas);
  frame.full = dirty.size() == 1 && dirty[0] == all;
  frame.rects = std::move(dirty);
  previous_ = items_;
  haveFrame_ = true;
  drawnVersion_ = stage.version();
  return frame;
}

}  // namespace platform

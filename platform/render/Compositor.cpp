#include "platform/render/Compositor.h"

#include <pixman.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <unordered_map>
#include <unordered_set>

#include "platform/core/Log.h"
#include "platform/display/Art.h"
#include "platform/display/Shape.h"
#include "platform/display/Stage.h"
#include "platform/display/TextField.h"
#include "platform/render/DamageBoxes.h"
#include "platform/render/KeptPictures.h"
#include "platform/render/Rasterize.h"
#include "platform/render/Resample.h"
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

/// While a picture turns, near transforms share one raster: scale in steps of
/// about 3 %, turns in steps of 3°. At rest it is drawn exactly.
Affine quantised(const Affine& t) {
  auto step = [](double s) { return std::exp2(std::round(std::log2(s) * 24) / 24); };
  if (t.axisAligned() && t.a != 0 && t.d != 0)
    return {std::copysign(step(std::fabs(t.a)), t.a), 0,    0,
            std::copysign(step(std::fabs(t.d)), t.d), t.tx, t.ty};
  double sx = std::hypot(t.a, t.b), sy = std::hypot(t.c, t.d);
  if (sx <= 0 || sy <= 0) return t;
  double turn = std::atan2(t.b, t.a);
  bool flipped = t.determinant() < 0;
  sx = step(sx);
  sy = step(sy) * (flipped ? -1 : 1);
  constexpr double kTurnStep = 3 * 3.14159265358979323846 / 180;
  turn = std::round(turn / kTurnStep) * kTurnStep;
  double cs = std::cos(turn), sn = std::sin(turn);
  return {cs * sx, sn * sx, -sn * sy, cs * sy, t.tx, t.ty};
}

/// The size an upright drawing is made at for a picture in motion: half
/// octaves, rounded up so that it is only ever sampled down. A picture that
/// grows from nothing (the "GOL!" balloon) needs few of them, and they are
/// what a kick's memory goes to.
double band(double s) {
  // Just above a band (rounding) counts as on it.
  return std::exp2(std::ceil(std::log2(std::max(s, 1e-3)) * 2 - 1e-6) / 2);
}

bool sameLinear(const Affine& x, const Affine& y) {
  return x.a == y.a && x.b == y.b && x.c == y.c && x.d == y.d;
}

bool sameAffine(const Affine& x, const Affine& y) {
  return sameLinear(x, y) && x.tx == y.tx && x.ty == y.ty;
}

bool inside(const PixelRect& r, const PixelRect& outer) {
  return r.x >= outer.x && r.y >= outer.y && r.right() <= outer.right() &&
         r.bottom() <= outer.bottom();
}

pixman_fixed_t fixed(double v) {
  return pixman_double_to_fixed(v);
}

using Clock = std::chrono::steady_clock;

double msSince(Clock::time_point t0) {
  return std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
}

}  // namespace

Compositor::Compositor(TextDrawer& fonts)
    : fonts_(fonts), still_(24u << 20), text_(2u << 20), moving_(8u << 20) {}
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
  if (!r || !r->drawn()) return;
  PixelRect dest{static_cast<int>(std::lround(t.tx)) + r->offsetX,
                 static_cast<int>(std::lround(t.ty)) + r->offsetY, r->width(), r->height()};
  auto a = static_cast<std::uint8_t>(std::clamp(std::lround(alpha * 255), 0l, 255l));
  if (a == 0 || intersect(dest, clip).area() == 0) return;
  items_.emplace_back(el, part, std::move(r), 0, dest, clip, a);
  asColour(items_.back());
}

void Compositor::asColour(Item& it) {
  if (!it.raster || !it.raster->colour) return;
  it.fill = *it.raster->colour;
  it.premultiplied = true;
  it.raster = nullptr;
}

bool Compositor::covers(const Item& it) {
  if (it.alpha != 255 || it.scaled) return false;
  if (it.raster) return it.raster->opaque;
  return !it.premultiplied || it.fill >> 24 == 0xFF;
}

void Compositor::addFill(const void* el, int part, std::uint32_t rgb, PixelRect dest, double alpha,
                         const PixelRect& clip) {
  auto a = static_cast<std::uint8_t>(std::clamp(std::lround(alpha * 255), 0l, 255l));
  if (a == 0 || intersect(dest, clip).area() == 0) return;
  items_.emplace_back(el, part, nullptr, rgb, dest, clip, a);
}

void Compositor::addPending(const void* el, Memo& m, const Pending& p, PixelRect dest, double alpha,
                            const PixelRect& clip) {
  auto a = static_cast<std::uint8_t>(std::clamp(std::lround(alpha * 255), 0l, 255l));
  if (a == 0 || dest.empty() || intersect(dest, clip).area() == 0) return;
  Item it{el, 0, nullptr, 0, dest, clip, a};
  it.pending = static_cast<int>(pending_.size());
  it.memo = &m;
  pending_.push_back(p);
  items_.push_back(std::move(it));
}

std::string Compositor::contentKey(const SvgDocument& doc) {
  char buf[24];
  std::snprintf(buf, sizeof buf, "%016llx", static_cast<unsigned long long>(doc.content()));
  return buf;
}

template <class Draw>
RasterPtr Compositor::drawOrFind(const std::string& keptKey, const std::string& what, Draw draw) {
  auto t0 = Clock::now();
  RasterPtr r = kept_ ? kept_->find(keptKey) : nullptr;
  if (r) {
    if (current_) current_->readMs += msSince(t0);
    return r;
  }
  r = draw();
  if (kept_) logDebug("drawn from the vectors: ", what, " ", keptKey);
  if (current_) {
    ++current_->rasterised;
    current_->rasterMs += msSince(t0);
  }
  if (kept_) kept_->keep(keptKey, r);
  return r;
}

std::string Compositor::keptKey(const SvgDocument& doc, const Affine& t) {
  return "svg:" + contentKey(doc) + "|" + linearKey(t);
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
  still_.put(key, std::move(raster));
}

void Compositor::resetCaches() {
  memo_.clear();
  previous_.clear();
  still_.clear();
  text_.clear();
  moving_.clear();
  // Within the memory an old laptop can spare. At rest: what a screen shows,
  // with room for the pictures a kick shows at rest between kicks (about 6 MB
  // at 800×600, 19 MB at 1920×1080). Text apart, so that a clock's ever new
  // readings never push those out. In motion: the upright drawings a kick
  // turns and scales (about 2.4 MB and 7 MB). What does not fit is read back
  // from the kept pictures when it shows again, in a fraction of what drawing
  // it from the vectors takes.
  std::size_t window = static_cast<std::size_t>(width_) * height_ * 4;
  still_.setBudget((2u << 20) + window * 2);
  text_.setBudget((256u << 10) + window / 8);
  moving_.setBudget((1u << 20) + window * 3 / 4);
}

RasterPtr Compositor::upright(const SvgDocument& doc, double bx, double by) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "|%.4f,%.4f", bx, by);
  std::string key = "up:" + doc.file().string() + buf;
  RasterPtr up = moving_.get(key);
  if (!up) {
    up = drawOrFind("up:" + contentKey(doc) + buf, doc.file().filename().string(),
                    [&] { return rasterizeUpright(doc, bx, by); });
    moving_.put(key, up);
  }
  return up;
}

RasterPtr Compositor::rectRaster(double w, double h, double radius, std::uint32_t fill,
                                 double fillAlpha, std::optional<std::uint32_t> stroke,
                                 double strokeWidth, const Affine& t) {
  char buf[160];
  std::snprintf(buf, sizeof buf, "rect:%.2f,%.2f,%.2f,%06x,%.3f,%d,%06x,%.2f|", w, h, radius, fill,
                fillAlpha, stroke ? 1 : 0, stroke ? *stroke : 0, strokeWidth);
  std::string key = buf + linearKey(t);
  if (auto r = still_.get(key)) return r;
  auto r = drawOrFind(key, "a panel", [&] {
    return rasterizeRect(w, h, radius, fill, fillAlpha, stroke, strokeWidth, t);
  });
  still_.put(key, r);
  return r;
}

void Compositor::collectArt(const Element& e, const SvgDocument& doc, const Affine& t, double a,
                            const PixelRect& clip) {
  Memo& m = memoOf(e);
  if (m.doc == &doc && skipHidden(m, t, clip, a)) return;
  m.hidden = m.shown = false;
  m.hiddenBox = {};
  m.placed = t;
  m.clip = clip;
  m.alpha = a;
  bool turned = m.frame != 0 && !sameLinear(m.linear, t);
  m.still = turned ? 0 : m.still + 1;
  // A turn or swell that holds for a frame in mid-flight (a held key, a frame
  // the loop caught up on) goes on from its upright drawing: a picture comes
  // to rest, and is drawn sharp at that size, once it has held two frames.
  bool moving = turned || (m.upright && m.still < 2);
  m.linear = t;
  m.frame = frameNo_;
  if (m.doc != &doc) {
    m.release();
    m.doc = &doc;
  }
  auto at = [&t](const PixelRect& box) {
    return PixelRect{static_cast<int>(std::lround(t.tx)) + box.x,
                     static_cast<int>(std::lround(t.ty)) + box.y, box.w, box.h};
  };
  if (!moving) {
    // At rest, the drawing it moved from is only kept while memory allows.
    m.upright.reset();
    if (m.raster && sameLinear(m.drawnAt, t)) {
      addRaster(&e, 0, m.raster, t, a, clip);
      if (!items_.empty() && items_.back().element == &e) items_.back().memo = &m;
    } else {
      addPending(&e, m, {&doc, t, Pending::Kind::Still}, at(rasterBox(doc.viewBox(), t)), a, clip);
    }
    return;
  }
  // In motion: drawn straight from an upright drawing through a transform, no
  // copy of its own. In steps, so that a slow turn or swell is not redrawn at
  // every frame for a change nobody sees.
  Affine q = quantised(t);
  double bx = band(std::fabs(q.a)), by = band(std::fabs(q.d));
  if (!q.axisAligned()) {
    // Turning in a stretched window, a picture's width and height in pixels
    // change with its angle: one drawing at its largest scale serves every angle.
    double p = q.a * q.a + q.b * q.b + q.c * q.c + q.d * q.d, det = q.determinant();
    bx = by = band(std::sqrt((p + std::sqrt(std::max(0.0, p * p - 4 * det * det))) / 2));
  }
  PixelRect up = rasterBox(doc.viewBox(), Affine::scale(bx, by));
  Affine placed{q.a,
                q.b,
                q.c,
                q.d,
                static_cast<double>(std::lround(t.tx)),
                static_cast<double>(std::lround(t.ty))};
  PixelRect dest = pixelBox(placed.mapRect(Rect{up.x / bx, up.y / by, up.w / bx, up.h / by}));
  if (m.upright && m.bandX == bx && m.bandY == by) {
    auto alpha = static_cast<std::uint8_t>(std::clamp(std::lround(a * 255), 0l, 255l));
    if (alpha == 0 || intersect(dest, clip).area() == 0) return;
    Item it{&e, 0, m.upright, 0, dest, clip, alpha};
    it.scaled = true;
    it.toSource = Affine{bx, 0, 0, by, -static_cast<double>(up.x), -static_cast<double>(up.y)} *
                  placed.inverse();
    it.memo = &m;
    items_.push_back(std::move(it));
  } else {
    addPending(&e, m, {&doc, placed, Pending::Kind::Upright, bx, by}, dest, a, clip);
  }
}

void Compositor::collectShape(const Shape& s, const Affine& t, double a, const PixelRect& clip) {
  Memo& m = memoOf(s);
  m.frame = frameNo_;
  double params[5] = {s.width(), s.height(), s.radius(), s.fillAlpha(), a};
  bool unchanged = std::equal(params, params + 5, m.shape) && m.shapeFill == s.fill() &&
                   m.shapeStroke == s.stroke();
  if (unchanged && skipHidden(m, t, clip, a)) return;
  m.hidden = m.shown = false;
  m.hiddenBox = {};
  bool same = unchanged && m.replay && sameAffine(m.placed, t) && m.clip == clip;
  if (same) {
    items_.insert(items_.end(), m.items.begin(), m.items.end());
    return;
  }
  std::size_t first = items_.size();
  if (t.axisAligned() && s.radius() <= 0 && !s.stroke() && s.fillAlpha() >= 1) {
    addFill(&s, 0, s.fill(), pixelBox(t.mapRect(s.localBounds())), a, clip);
  } else {
    addRaster(
        &s, 0,
        rectRaster(s.width(), s.height(), s.radius(), s.fill(), s.fillAlpha(), s.stroke(), 1.5, t),
        t, a, clip);
  }
  for (std::size_t i = first; i < items_.size(); ++i) items_[i].memo = &m;
  m.items.assign(items_.begin() + static_cast<long>(first), items_.end());
  m.replay = true;
  m.placed = t;
  m.clip = clip;
  m.alpha = a;
  std::copy(params, params + 5, m.shape);
  m.shapeFill = s.fill();
  m.shapeStroke = s.stroke();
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
      const SvgDocument* doc = static_cast<const Art&>(e).document().get();
      if (!doc) break;
      // Off the window (a title about to drop in): nothing to draw yet.
      if (intersect(pixelBox(t.mapRect(doc->viewBox())), clip).empty()) break;
      collectArt(e, *doc, t, a, clip);
      break;
    }
    case ElementKind::Shape:
      collectShape(static_cast<const Shape&>(e), t, a, clip);
      break;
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
  Memo& memo = memoOf(f);
  memo.frame = frameNo_;
  if (memo.version == f.textVersion() && !f.focused() && skipHidden(memo, t, clip, alpha)) return;
  memo.hidden = memo.shown = false;
  memo.hiddenBox = {};
  // Unchanged text at the same place: the lines drawn last frame, without
  // measuring or looking anything up again.
  if (memo.replay && memo.version == f.textVersion() && sameAffine(memo.placed, t) &&
      memo.clip == clip && memo.alpha == alpha && !f.focused()) {
    items_.insert(items_.end(), memo.items.begin(), memo.items.end());
    return;
  }
  std::size_t firstItem = items_.size();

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
  if (box.area() > 0) {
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
      std::string key;
      RasterPtr r;
      PixelImage drawn;
      if (!lv.empty()) {
        char buf[96];
        std::snprintf(buf, sizeof buf, "text:%s,%d,%06x,%d,%.3f|", st.font.c_str(), st.bold ? 1 : 0,
                      st.color, px, sx / std::max(sy, 1e-6));
        key = buf + std::string(lv);
        r = text_.get(key);
        // A new line is drawn before it is measured: drawing it measures it too.
        if (!r) drawn = fonts_.drawLine(st, lv, px);
      }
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
        if (!r) {
          if (drawn && std::fabs(sx - sy) > 0.01 * sy) {
            // A window stretched unevenly stretches the text with it, to just the
            // width the line was laid out at.
            int w = std::max(1, static_cast<int>(std::lround(width * sx)));
            drawn = stretchImage(drawn, w, drawn.height());
          }
          r = drawn ? std::make_shared<Raster>(std::move(drawn), 0, 0) : nullptr;
          text_.put(key, r);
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
  for (std::size_t i = firstItem; i < items_.size(); ++i) items_[i].memo = &memo;
  memo.items.assign(items_.begin() + static_cast<long>(firstItem), items_.end());
  memo.replay = !f.focused();
  memo.version = f.textVersion();
  memo.placed = t;
  memo.clip = clip;
  memo.alpha = alpha;
}

bool Compositor::resolvePending(Item& it) {
  const Pending p = pending_[static_cast<std::size_t>(it.pending)];
  it.pending = -1;
  Memo& m = *it.memo;
  if (p.kind == Pending::Kind::Upright) {
    RasterPtr up = upright(*p.doc, p.bandX, p.bandY);
    m.upright = up;
    m.bandX = p.bandX;
    m.bandY = p.bandY;
    if (!up || !up->pixels) return false;
    it.toSource = Affine{p.bandX,
                         0,
                         0,
                         p.bandY,
                         -static_cast<double>(up->offsetX),
                         -static_cast<double>(up->offsetY)} *
                  p.use.inverse();
    it.raster = std::move(up);
    it.scaled = true;
    return true;
  }
  std::string key = artKey(*p.doc, p.use);
  RasterPtr r = still_.get(key);
  if (!r) {
    if (p.use.axisAligned()) {
      r = drawOrFind(
          keptKey(*p.doc, p.use),
          p.doc->file().parent_path().filename().string() + "/" + p.doc->file().filename().string(),
          [&] { return rasterizeSvg(*p.doc, p.use); });
    } else {
      // Turned at rest (a keeper's dive, the ball where it stopped): turned
      // from its upright drawing at that size, which the kept pictures hold
      // whatever the turn, rather than drawn from the vectors at every new one.
      // In a stretched window its width and height in pixels change with the
      // angle; the larger of its two scales does not, so one drawing serves.
      const Affine& u = p.use;
      double q = u.a * u.a + u.b * u.b + u.c * u.c + u.d * u.d, det = u.determinant();
      double largest = std::sqrt((q + std::sqrt(std::max(0.0, q * q - 4 * det * det))) / 2);
      RasterPtr up = upright(*p.doc, largest, largest);
      r = up ? transformUpright(*up, largest, largest, p.doc->viewBox(), p.use) : nullptr;
    }
    still_.put(key, r);
  }
  m.raster = r;
  m.drawnAt = p.use;
  if (!r || !r->drawn()) return false;
  it.dest = {static_cast<int>(std::lround(p.use.tx)) + r->offsetX,
             static_cast<int>(std::lround(p.use.ty)) + r->offsetY, r->width(), r->height()};
  it.raster = std::move(r);
  asColour(it);
  return intersect(it.dest, it.clip).area() > 0;
}

std::optional<std::pair<PixelRect, std::size_t>> Compositor::resolve(const PixelRect& content) {
  std::optional<PixelRect> cover;
  std::size_t coverAt = 0;
  std::vector<bool> keep(items_.size(), true);
  for (std::size_t i = items_.size(); i-- > 0;) {
    Item& it = items_[i];
    PixelRect shown = intersect(it.dest, it.clip);
    if (cover && inside(shown, *cover)) {
      keep[i] = false;
      // Out of sight: what it held may go when memory is short.
      if (it.memo) {
        it.memo->release();
        it.memo->hidden = true;
        it.memo->hiddenBox = unite(it.memo->hiddenBox, shown);
      }
      released_ = true;
      continue;
    }
    if (it.pending >= 0 && !resolvePending(it)) {
      keep[i] = false;
      continue;
    }
    shown = intersect(it.dest, it.clip);
    bool solid = covers(it);
    if (!cover && solid && inside(content, shown)) {
      cover = shown;
      coverAt = i;
    }
    if (it.memo) it.memo->shown = true;
  }
  std::size_t n = 0;
  for (std::size_t i = 0; i < items_.size(); ++i)
    if (keep[i]) {
      if (n != i) items_[n] = std::move(items_[i]);
      ++n;
    }
  items_.erase(items_.begin() + static_cast<long>(n), items_.end());
  pending_.clear();
  if (!cover) return std::nullopt;
  return std::pair{*cover, coverAt};
}

bool Compositor::skipHidden(Memo& m, const Affine& t, const PixelRect& clip, double alpha) {
  if (noSkip_ || !m.hidden || m.shown || !sameAffine(m.placed, t) || m.clip != clip ||
      m.alpha != alpha)
    return false;
  m.frame = frameNo_;
  skipped_.emplace_back(m.hiddenBox, items_.size());
  return true;
}

Compositor::Memo& Compositor::memoOf(const Element& e) {
  Memo& m = memo_[&e];
  // A new element in the memory of one that went since the last draw starts
  // afresh: it is neither in motion nor showing the other's picture or text.
  if (m.serial != e.serial()) {
    m = Memo{};
    m.serial = e.serial();
  }
  return m;
}

bool Compositor::gather(const Stage& stage, const Affine& toPixels, const PixelRect& content) {
  items_.clear();
  pending_.clear();
  skipped_.clear();
  if (content != PixelRect{0, 0, width_, height_}) addBands(content);
  for (std::size_t i = 0; i < stage.numChildren(); ++i)
    collect(*stage.childAt(i), toPixels, 1.0, content, 0);
  releaseGone();
  auto cover = resolve(content);
  // A skipped element shows again when the cover went, or when it now lies above it.
  for (const auto& [box, at] : skipped_)
    if (!cover || at > cover->second || !inside(box, cover->first)) return false;
  return true;
}

void Compositor::releaseGone() {
  std::unordered_set<const void*> gone;
  for (auto& [element, m] : memo_) {
    if (m.frame == frameNo_ || (!m.raster && !m.upright && m.items.empty())) continue;
    m.release();
    gone.insert(element);
  }
  if (gone.empty()) return;
  // Last frame's items keep where they lay, for the damage, not their pixels.
  for (Item& it : previous_)
    if (gone.count(it.element)) it.raster.reset();
  still_.trim();
  text_.trim();
  moving_.trim();
}

std::vector<PixelRect> Compositor::damage(const std::vector<Item>& now) const {
  std::vector<PixelRect> rects;
  auto same = [](const Item& x, const Item& y) {
    return x.raster == y.raster && x.fill == y.fill && x.premultiplied == y.premultiplied &&
           x.alpha == y.alpha && x.dest == y.dest && x.clip == y.clip && x.scaled == y.scaled &&
           (!x.scaled || sameAffine(x.toSource, y.toSource));
  };
  auto keyOf = [](const Item& i) {
    return reinterpret_cast<std::uintptr_t>(i.element) * 131 + static_cast<std::uintptr_t>(i.part);
  };
  // Mostly the same pictures in the same order: walk both lists side by side,
  // and look the others up only where they part.
  std::size_t k = 0;
  while (k < now.size() && k < previous_.size() && keyOf(now[k]) == keyOf(previous_[k])) {
    if (!same(now[k], previous_[k])) {
      rects.push_back(intersect(now[k].dest, now[k].clip));
      rects.push_back(intersect(previous_[k].dest, previous_[k].clip));
    }
    ++k;
  }
  if (k < now.size() || k < previous_.size()) {
    struct Seen {
      const Item* item;
      std::size_t order;
    };
    std::unordered_map<std::uintptr_t, Seen> before;
    before.reserve(previous_.size() - k);
    for (std::size_t i = k; i < previous_.size(); ++i)
      before[keyOf(previous_[i])] = {&previous_[i], i};
    std::size_t lastOrder = 0;
    for (std::size_t i = k; i < now.size(); ++i) {
      const Item& it = now[i];
      auto found = before.find(keyOf(it));
      PixelRect vis = intersect(it.dest, it.clip);
      if (found == before.end()) {
        rects.push_back(vis);
        continue;
      }
      const Item& old = *found->second.item;
      // A picture that went below one it was above may show differently anywhere.
      if (found->second.order < lastOrder) return {PixelRect{0, 0, width_, height_}};
      lastOrder = found->second.order;
      if (!same(old, it)) {
        rects.push_back(vis);
        rects.push_back(intersect(old.dest, old.clip));
      }
      before.erase(found);
    }
    for (const auto& [key, seen] : before)
      rects.push_back(intersect(seen.item->dest, seen.item->clip));
  }
  std::erase_if(rects, [](const PixelRect& r) { return r.empty(); });
  return rects;
}

void Compositor::paint(pixman_image_t* target, const PixelRect& areaRect) {
  // Whatever lies under the topmost picture that covers the whole area with
  // solid pixels cannot show: a screen's backdrop hides the screens below it.
  std::size_t first = items_.size();
  while (first > 0) {
    const Item& it = items_[first - 1];
    bool solid = covers(it);
    PixelRect shown = intersect(intersect(it.dest, it.clip), areaRect);
    if (solid && shown == areaRect) break;
    --first;
  }
  auto fill = [&](std::uint32_t colour, bool premultiplied, std::uint8_t alpha,
                  const PixelRect& r) {
    // Premultiplied, in pixman's 16 bits a channel; a picture's colour already is.
    auto ch = [&](int shift) {
      return static_cast<std::uint16_t>(((colour >> shift) & 0xFF) * 257u * alpha / 255u);
    };
    pixman_color_t c{ch(16), ch(8), ch(0),
                     premultiplied ? ch(24) : static_cast<std::uint16_t>(alpha * 257)};
    pixman_rectangle16_t box{static_cast<std::int16_t>(r.x), static_cast<std::int16_t>(r.y),
                             static_cast<std::uint16_t>(r.w), static_cast<std::uint16_t>(r.h)};
    pixman_image_fill_rectangles(c.alpha == 0xFFFF ? PIXMAN_OP_SRC : PIXMAN_OP_OVER, target, &c, 1,
                                 &box);
  };
  if (first == 0)
    fill(kBackground, false, 255, areaRect);
  else
    --first;
  for (std::size_t i = first; i < items_.size(); ++i) {
    const Item& it = items_[i];
    PixelRect c = intersect(intersect(it.dest, it.clip), areaRect);
    if (c.area() == 0) continue;
    if (!it.raster) {
      fill(it.fill, it.premultiplied, it.alpha, c);
      continue;
    }
    pixman_image_t* mask = it.alpha == 255 ? nullptr : opacityMask(it.alpha);
    pixman_image_t* src = it.raster->pixels.pixman();
    if (it.scaled && !it.toSource.axisAligned()) {
      resampleOver(it.raster->pixels.view(), canvas_, c, it.toSource, it.alpha);
      continue;
    }
    if (it.scaled) {
      // pixman samples the source at toSource(pixel centre) and filters there.
      const Affine& m = it.toSource;
      pixman_transform_t tr{{{fixed(m.a), fixed(m.c), fixed(m.tx)},
                             {fixed(m.b), fixed(m.d), fixed(m.ty)},
                             {0, 0, pixman_fixed_1}}};
      pixman_image_set_transform(src, &tr);
      pixman_image_set_filter(src, PIXMAN_FILTER_BILINEAR, nullptr, 0);
      pixman_image_composite32(PIXMAN_OP_OVER, src, mask, target, c.x, c.y, 0, 0, c.x, c.y, c.w,
                               c.h);
      // The same pixels are copied one for one elsewhere.
      pixman_image_set_transform(src, nullptr);
      pixman_image_set_filter(src, PIXMAN_FILTER_NEAREST, nullptr, 0);
      continue;
    }
    pixman_op_t op = it.raster->opaque && it.alpha == 255 ? PIXMAN_OP_SRC : PIXMAN_OP_OVER;
    pixman_image_composite32(op, src, mask, target, c.x - it.dest.x, c.y - it.dest.y, 0, 0, c.x,
                             c.y, c.w, c.h);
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
  pending_.clear();
  ++frameNo_;
  current_ = &frame;
  PixelRect all{0, 0, width_, height_};
  Affine toPixels = stageToPixels(stage, width_, height_);
  if (!sameAffine(toPixels, placed_)) {
    // A new window size or fit moves every picture, but none of them is in
    // motion: each is drawn sharp at once.
    memo_.clear();
    placed_ = toPixels;
  }
  PixelRect content =
      intersect(all, pixelBox(toPixels.mapRect({0, 0, Stage::kWidth, Stage::kHeight})));
  if (!gather(stage, toPixels, content)) {
    noSkip_ = true;
    gather(stage, toPixels, content);
    noSkip_ = false;
  }
  frame.items = static_cast<int>(items_.size());
  std::size_t before = memo_.size();
  std::erase_if(memo_, [this](const auto& kv) { return kv.second.frame != frameNo_; });
  if (memo_.size() != before) released_ = true;
  current_ = nullptr;

  std::vector<PixelRect> dirty;
  if (full || !haveFrame_)
    dirty.push_back(all);
  else
    dirty = damageBoxes(damage(items_), all);
  canvas_ = target;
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
  // Items point into memos, which stay where they are until their element goes.
  previous_.swap(items_);
  items_.clear();
  haveFrame_ = true;
  drawnVersion_ = stage.version();
  if (released_) {
    still_.trim();
    text_.trim();
    moving_.trim();
    released_ = false;
  }
  return frame;
}

}  // namespace platform

#pragma once
// Draws the stage into pixels of any size, fitted as the display settings say,
// and redraws only what changed since the last frame.

#include <cstdint>
#include <optional>
#include <unordered_map>
#include <vector>

#include "platform/display/Geometry.h"

#include "platform/render/PixelImage.h"
#include "platform/render/PixelRect.h"
#include "platform/render/RasterCache.h"

namespace platform {

class Stage;
class Element;
class TextField;
class TextDrawer;
class SvgDocument;

class Compositor {
 public:
  explicit Compositor(TextDrawer& fonts);
  ~Compositor();

  struct Frame {
    std::vector<PixelRect> rects;  ///< what was redrawn, in target pixels
    bool full = false;
    long pixels = 0;      ///< area redrawn
    int items = 0;        ///< pictures on the display list
    int rasterised = 0;   ///< pictures drawn from vector data this frame
    double rasterMs = 0;  ///< time spent drawing them
  };
  /// Brings `target` (opaque RGB pixels) up to date with the stage. Nothing is
  /// drawn when nothing changed; `full` forces a whole redraw (a new or
  /// exposed window).
  Frame draw(Stage& stage, const PixelView& target, bool full);

  /// The player's choice over the program's: keep the stage's 4:3 shape,
  /// centred, with bands of `bandRgb` where the window is wider or taller.
  void setKeepAspect(bool keep, std::uint32_t bandRgb = 0x000000);
  bool keepsAspect() const { return keepAspect_; }
  /// Where the stage's units land in a target of w × h pixels: the stage's
  /// display settings, or the kept aspect when the player asked for it.
  Affine stageToPixels(const Stage& stage, int w, int h) const;
  /// Forgets what is on screen, so the next draw is whole.
  void invalidate() { previous_.clear(), haveFrame_ = false; }
  const RasterCache& cache() const { return cache_; }
  /// Pictures drawn ahead of time (on another thread) for a target of w × h.
  void adopt(int w, int h, const std::string& key, RasterPtr raster);
  /// The cache key of a picture drawn at rest under `toPixels`.
  static std::string artKey(const SvgDocument& doc, const Affine& toPixels);

 private:
  struct Item {
    const void* element;
    int part;
    RasterPtr raster;  ///< null: a solid fill
    std::uint32_t fill;
    PixelRect dest;
    PixelRect clip;
    std::uint8_t alpha;
  };
  void collect(const Element& e, const Affine& toPixels, double alpha, PixelRect clip, int depth);
  void collectText(const TextField& f, const Affine& t, double alpha, PixelRect clip);
  void addRaster(const void* el, int part, RasterPtr r, const Affine& t, double alpha,
                 const PixelRect& clip);
  void addFill(const void* el, int part, std::uint32_t rgb, PixelRect dest, double alpha,
               const PixelRect& clip);
  /// Bands around the stage where it does not fill the target.
  void addBands(const PixelRect& content);
  void resetCaches();
  RasterPtr movingRaster(const SvgDocument& doc, const Affine& t);
  RasterPtr rectRaster(double w, double h, double radius, std::uint32_t fill, double fillAlpha,
                       std::optional<std::uint32_t> stroke, double strokeWidth, const Affine& t);
  std::vector<PixelRect> damage(const std::vector<Item>& now) const;
  void paint(pixman_image_t* target, const PixelRect& area);
  /// The constant-opacity mask for `alpha` below 255, made once.
  pixman_image_t* opacityMask(std::uint8_t alpha);

  /// How each picture was drawn last frame, to tell moving pictures from still ones.
  struct Motion {
    Affine linear;
    std::uint64_t frame = 0;
  };

  TextDrawer& fonts_;
  RasterCache cache_;
  UprightCache uprights_;
  std::unordered_map<const void*, Motion> motion_;
  std::uint64_t frameNo_ = 0;
  Frame* current_ = nullptr;
  std::vector<Item> items_;
  std::vector<Item> previous_;
  const Stage* stage_ = nullptr;
  int width_ = 0, height_ = 0;
  bool haveFrame_ = false;
  std::uint64_t drawnVersion_ = 0;
  std::vector<pixman_image_t*> masks_ = std::vector<pixman_image_t*>(256, nullptr);
  Affine placed_;  ///< stage to pixels at the last draw
  bool keepAspect_ = false;
  std::uint32_t bandRgb_ = 0x000000;
};

}  // namespace platform

#pragma once
// Draws the stage into a pixel surface of any size, stretched to fill it, and
// redraws only what changed since the last frame.

#include <SDL.h>

#include <cstdint>
#include <optional>
#include <unordered_map>
#include <vector>

#include "platform/display/Geometry.h"

#include "platform/render/RasterCache.h"

namespace platform {

class Stage;
class Element;
class TextField;
class TtfFonts;
class SvgDocument;

class Compositor {
 public:
  explicit Compositor(TtfFonts& fonts);
  ~Compositor();

  struct Frame {
    std::vector<SDL_Rect> rects;  ///< what was redrawn, in target pixels
    bool full = false;
    long pixels = 0;      ///< area redrawn
    int items = 0;        ///< pictures on the display list
    int rasterised = 0;   ///< pictures drawn from vector data this frame
    double rasterMs = 0;  ///< time spent drawing them
  };
  /// Brings `target` up to date with the stage. Nothing is drawn when nothing
  /// changed; `full` forces a whole redraw (a new or exposed window).
  Frame draw(Stage& stage, SDL_Surface* target, bool full);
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
    SDL_Rect dest;
    SDL_Rect clip;
    std::uint8_t alpha;
  };
  void collect(const Element& e, const Affine& toPixels, double alpha, SDL_Rect clip, int depth);
  void collectText(const TextField& f, const Affine& t, double alpha, SDL_Rect clip);
  void addRaster(const void* el, int part, RasterPtr r, const Affine& t, double alpha,
                 const SDL_Rect& clip);
  void addFill(const void* el, int part, std::uint32_t rgb, SDL_Rect dest, double alpha,
               const SDL_Rect& clip);
  void resetCaches();
  RasterPtr movingRaster(const SvgDocument& doc, const Affine& t);
  RasterPtr rectRaster(double w, double h, double radius, std::uint32_t fill, double fillAlpha,
                       std::optional<std::uint32_t> stroke, double strokeWidth, const Affine& t);
  std::vector<SDL_Rect> damage(const std::vector<Item>& now) const;
  void paint(pixman_image_t* target, const SDL_Rect& area);
  /// The constant-opacity mask for `alpha` below 255, made once.
  pixman_image_t* opacityMask(std::uint8_t alpha);

  /// How each picture was drawn last frame, to tell moving pictures from still ones.
  struct Motion {
    Affine linear;
    std::uint64_t frame = 0;
  };

  TtfFonts& fonts_;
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
  /// Where a window whose pixels are not 32-bit RGB is drawn first.
  SDL_Surface* shadow_ = nullptr;
};

}  // namespace platform

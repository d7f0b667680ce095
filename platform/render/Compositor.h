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
class Shape;
class TextDrawer;
class SvgDocument;
class KeptPictures;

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
    double readMs = 0;    ///< time spent reading kept pictures back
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
  /// Pictures at rest: what the screen shows, and what it showed lately.
  CacheUse stillUse() const { return still_.use(); }
  /// Lines of text, kept apart from the pictures at rest.
  CacheUse textUse() const { return text_.use(); }
  /// Pictures in motion: upright drawings and their turned copies.
  CacheUse movingUse() const { return moving_.use(); }
  /// Where pictures drawn from the vectors are kept and looked for before
  /// drawing, or null; it must outlive the compositor's draws.
  void setKept(KeptPictures* kept) { kept_ = kept; }
  /// Pictures drawn ahead of time (on another thread) for a target of w × h.
  void adopt(int w, int h, const std::string& key, RasterPtr raster);
  /// The cache key of a picture drawn at rest under `toPixels`.
  static std::string artKey(const SvgDocument& doc, const Affine& toPixels);
  /// What that picture is kept on disk under (KeptPictures).
  static std::string keptKey(const SvgDocument& doc, const Affine& toPixels);

 private:
  struct Memo;
  struct Item {
    Item(const void* el, int p, RasterPtr r, std::uint32_t rgb, PixelRect d, PixelRect c,
         std::uint8_t a)
        : element(el), part(p), raster(std::move(r)), fill(rgb), dest(d), clip(c), alpha(a) {}
    const void* element;
    int part;
    RasterPtr raster;  ///< null: a solid fill
    std::uint32_t fill;
    bool premultiplied =
        false;  ///< the fill is premultiplied ARGB (a picture of one colour), not RGB
    PixelRect dest;
    PixelRect clip;
    std::uint8_t alpha;
    /// Drawn straight from an upright raster, `toSource` mapping target pixels
    /// to its pixels: a picture that only scales needs no copy of its own.
    bool scaled = false;
    Affine toSource;
    int pending = -1;      ///< a picture still to be found or drawn, in pending_
    Memo* memo = nullptr;  ///< what its element keeps between frames
  };
  /// A picture whose pixels are only fetched (or drawn) once it is known to show.
  struct Pending {
    const SvgDocument* doc;
    Affine use;  ///< what it is drawn under
    enum class Kind { Still, Upright } kind;
    double bandX = 1, bandY = 1;  ///< an upright's scale
  };
  /// What an element showed last frame, so that an unchanged one costs no lookups.
  struct Memo {
    std::uint64_t serial = 0;  ///< the element's, against another in its place
    std::uint64_t frame = 0;   ///< the last draw that met it
    Affine linear;             ///< its transform then
    int still = 0;             ///< draws in a row it has kept that transform
    // Pictures: the raster last shown at rest and what it was drawn under, and
    // the upright drawing it moves from.
    const SvgDocument* doc = nullptr;
    RasterPtr raster;
    Affine drawnAt;
    RasterPtr upright;
    double bandX = 0, bandY = 0;
    // Text and rectangles: what they added, shown again while nothing changed.
    bool replay = false;
    std::uint64_t version = 0;
    Affine placed;
    PixelRect clip;
    double alpha = -1;
    double shape[5] = {};
    std::uint32_t shapeFill = 0;
    std::optional<std::uint32_t> shapeStroke;
    std::vector<Item> items;
    // Every item it added at the last draw lay under the picture covering the
    // stage, inside hiddenBox: while it stays as it was, it is not looked at.
    bool hidden = false, shown = false;
    PixelRect hiddenBox;
    void release() {
      raster.reset();
      upright.reset();
      items.clear();
      replay = false;
    }
  };

  void collect(const Element& e, const Affine& toPixels, double alpha, PixelRect clip, int depth);
  void collectArt(const Element& e, const SvgDocument& doc, const Affine& t, double alpha,
                  const PixelRect& clip);
  void collectText(const TextField& f, const Affine& t, double alpha, PixelRect clip);
  void collectShape(const Shape& s, const Affine& t, double alpha, const PixelRect& clip);
  /// True when an element found hidden at the last draw is met unchanged: it
  /// adds nothing, and the draw checks that the cover still hides it.
  bool skipHidden(Memo& m, const Affine& t, const PixelRect& clip, double alpha);
  /// What the element kept, or a fresh memo for an element met the first time.
  Memo& memoOf(const Element& e);
  /// Collects the whole stage and fetches what shows; false when an element
  /// skipped as hidden is no longer under the cover.
  bool gather(const Stage& stage, const Affine& toPixels, const PixelRect& content);
  /// What no longer shows (a screen replaced by the next) lets go of its
  /// pictures before this draw fetches its own, so that the two screens'
  /// pictures are never held at once.
  void releaseGone();
  void addRaster(const void* el, int part, RasterPtr r, const Affine& t, double alpha,
                 const PixelRect& clip);
  /// A picture of one colour becomes a fill of that colour.
  static void asColour(Item& it);
  /// Its pixels hide whatever lies below them.
  static bool covers(const Item& it);
  void addFill(const void* el, int part, std::uint32_t rgb, PixelRect dest, double alpha,
               const PixelRect& clip);
  void addPending(const void* el, Memo& m, const Pending& p, PixelRect dest, double alpha,
                  const PixelRect& clip);
  /// Bands around the stage where it does not fill the target.
  void addBands(const PixelRect& content);
  /// Fetches or draws the pictures that show, from the top down; whatever lies
  /// under a solid picture covering the whole stage is dropped unseen.
  /// Returns the cover and the index its item had among those collected.
  std::optional<std::pair<PixelRect, std::size_t>> resolve(const PixelRect& content);
  bool resolvePending(Item& it);
  RasterPtr upright(const SvgDocument& doc, double bandX, double bandY);
  /// A kept file's key for the document's bytes, wherever the file lies.
  static std::string contentKey(const SvgDocument& doc);
  /// The picture kept under `keptKey`, or drawn by `draw` and kept; `what`
  /// names it in the log.
  template <class Draw>
  RasterPtr drawOrFind(const std::string& keptKey, const std::string& what, Draw draw);
  void resetCaches();
  RasterPtr rectRaster(double w, double h, double radius, std::uint32_t fill, double fillAlpha,
                       std::optional<std::uint32_t> stroke, double strokeWidth, const Affine& t);
  std::vector<PixelRect> damage(const std::vector<Item>& now) const;
  void paint(pixman_image_t* target, const PixelRect& area);
  /// The constant-opacity mask for `alpha` below 255, made once.
  pixman_image_t* opacityMask(std::uint8_t alpha);

  TextDrawer& fonts_;
  KeptPictures* kept_ = nullptr;
  RasterCache still_;
  RasterCache text_;
  RasterCache moving_;
  std::unordered_map<const void*, Memo> memo_;
  std::uint64_t frameNo_ = 0;
  Frame* current_ = nullptr;
  std::vector<Item> items_;
  std::vector<Pending> pending_;
  /// Elements skipped as hidden this draw: where they were, and how many items
  /// had been collected before them.
  std::vector<std::pair<PixelRect, std::size_t>> skipped_;
  bool noSkip_ = false;
  std::vector<Item> previous_;
  bool released_ = false;
  const Stage* stage_ = nullptr;
  int width_ = 0, height_ = 0;
  PixelView canvas_;  ///< what the frame is drawn into
  bool haveFrame_ = false;
  std::uint64_t drawnVersion_ = 0;
  std::vector<pixman_image_t*> masks_ = std::vector<pixman_image_t*>(256, nullptr);
  Affine placed_;  ///< stage to pixels at the last draw
  bool keepAspect_ = false;
  std::uint32_t bandRgb_ = 0x000000;
};

}  // namespace platform

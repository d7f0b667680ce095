#pragma once
// Work the first screen needs, done on two more threads: the frame the last
// start showed first, read while the window opens; then the fonts of the
// artwork, the first module file, its pictures read and drawn at the window's
// size, each drawn as soon as it is read. When there is a kept frame, that
// second part waits until the window shows it. The game starts faster on old
// two-core laptops.

#include <condition_variable>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "platform/display/Geometry.h"
#include "platform/render/RasterCache.h"

namespace platform {

class Compositor;
class KeptPictures;
class ModuleLoader;
struct ModuleData;
class SvgDocument;
struct PixelView;

/// The first frame a start showed, kept for the next start to show the moment
/// its window opens, before anything is read or drawn. It is only ever a
/// frame early: the first frame drawn replaces it, and is kept in its place
/// when it shows otherwise.
struct KeptFrame {
  std::filesystem::path file;  ///< empty when nothing is kept
  std::string key;             ///< what a kept file must have been written under
  RasterPtr kept;              ///< what this start found there, or null

  /// `shown` is what is kept already.
  bool matches(const PixelView& shown) const;
  /// Keeps `shown` for the next start; false when it cannot be written.
  bool keep(const PixelView& shown) const;
};

class Prewarm {
 public:
  /// Draws for a window of width × height (nothing when width is 0), the
  /// stage stretched to fill it or, with `keepAspect`, at its own shape.
  /// With `keptDir`, the first frame shown is kept there for the next start;
  /// with `kept`, pictures are looked for there before they are drawn, and
  /// kept there once drawn.
  Prewarm(std::filesystem::path assets, std::string module, int width, int height, bool keepAspect,
          std::filesystem::path keptDir = {}, KeptPictures* kept = nullptr);
  ~Prewarm();
  Prewarm(const Prewarm&) = delete;
  Prewarm& operator=(const Prewarm&) = delete;

  /// Waits until everything read has been drawn (and kept).
  void drawAll();

  /// Waits for the frame kept by the last start (read first of all), and
  /// gives it with where this start's first frame is to be kept.
  KeptFrame keptFrame();
  /// The window is open, and shows the kept frame or not. When there is one,
  /// the rest is read only from now on: the drawing libraries load after the
  /// window's own start, which loading them beside it would slow.
  void windowReady(bool showsKeptFrame);

  /// Waits for the threads, then hands what they made to the loader and, when
  /// the window is the size they drew for, to the compositor.
  void deliver(ModuleLoader& loader, Compositor* compositor, int width, int height);

 private:
  void read();
  /// Draws what has been read, largest first, until told to stop or all is
  /// drawn; `fonts` are the thread's own for artwork text, made when it first
  /// draws from the vectors.
  void draw(void*& fonts);
  void finish();
  /// Removes the pictures older builds kept beside the frame.
  void forgetPictures();

  struct Job {
    const SvgDocument* doc = nullptr;
    std::string key;      ///< the compositor's
    std::string keptKey;  ///< what it is kept on disk under
  };

  std::filesystem::path assets_;
  std::string module_;
  int width_, height_;
  bool keepAspect_;
  Affine toWindow_;
  std::shared_ptr<const ModuleData> data_;
  std::map<std::filesystem::path, std::shared_ptr<const SvgDocument>> svgs_;

  std::mutex lock_;
  std::condition_variable more_;
  std::filesystem::path keptDir_;
  KeptPictures* kept_;
  std::vector<Job> toDraw_;  ///< read, not yet drawn
  std::vector<std::pair<std::string, RasterPtr>> rasters_;
  bool allRead_ = false;
  KeptFrame frame_;
  bool frameRead_ = false;
  bool windowReady_ = false;  ///< the window is open (or everything is to be drawn)
  bool showsKeptFrame_ = false;
  int drawing_ = 0;  ///< pictures being drawn now
  bool stop_ = false;
  void* readerFonts_ = nullptr;  ///< each thread's fonts for artwork text
  void* drawerFonts_ = nullptr;
  std::thread reader_, drawer_;
};

}  // namespace platform

#pragma once
// Work the first screen needs, done on a second thread while the window opens:
// the fonts of the artwork, the first module file, its pictures read and drawn
// at the window's size. The game starts faster on old two-core laptops.

#include <atomic>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/render/RasterCache.h"

namespace platform {

class Compositor;
class ModuleLoader;
struct ModuleData;
class SvgDocument;

class Prewarm {
 public:
  Prewarm(std::filesystem::path assets, std::string module, int width, int height);
  ~Prewarm();
  Prewarm(const Prewarm&) = delete;
  Prewarm& operator=(const Prewarm&) = delete;

  /// Waits for the thread, then hands what it made to the loader and, when the
  /// window is the size it drew for, to the compositor.
  void deliver(ModuleLoader& loader, Compositor* compositor, int width, int height);

 private:
  void run();

  std::filesystem::path assets_;
  std::string module_;
  int width_, height_;
  std::shared_ptr<const ModuleData> data_;
  std::map<std::filesystem::path, std::shared_ptr<const SvgDocument>> svgs_;
  std::vector<std::pair<std::string, RasterPtr>> rasters_;
  void* textFonts_ = nullptr;
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

}  // namespace platform

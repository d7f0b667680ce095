#pragma once
// Pictures already drawn at a given size, kept while memory allows.

#include <cstdint>
#include <list>
#include <memory>
#include <string>
#include <unordered_map>

struct SDL_Surface;

namespace platform {

/// A drawn picture: straight-alpha ARGB pixels and where its top-left corner
/// lies from the element's reference point, in pixels.
struct Raster {
  SDL_Surface* surface = nullptr;
  int offsetX = 0, offsetY = 0;
  Raster() = default;
  Raster(SDL_Surface* s, int ox, int oy) : surface(s), offsetX(ox), offsetY(oy) {}
  ~Raster();
  Raster(const Raster&) = delete;
  Raster& operator=(const Raster&) = delete;
  std::size_t bytes() const;
};
using RasterPtr = std::shared_ptr<const Raster>;

/// Least recently used pictures go first when the budget is passed. Pictures
/// still on screen stay alive through the draw list that holds them.
class RasterCache {
 public:
  explicit RasterCache(std::size_t budgetBytes) : budget_(budgetBytes) {}
  void setBudget(std::size_t bytes);
  RasterPtr get(const std::string& key);
  void put(const std::string& key, RasterPtr raster);
  void clear();
  std::size_t bytes() const { return bytes_; }
  std::size_t size() const { return map_.size(); }

 private:
  void evict();
  struct Entry {
    RasterPtr raster;
    std::list<std::string>::iterator order;
  };
  std::size_t budget_;
  std::size_t bytes_ = 0;
  std::list<std::string> order_;  ///< most recent first
  std::unordered_map<std::string, Entry> map_;
};

}  // namespace platform

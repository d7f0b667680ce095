#pragma once
// Pictures already drawn at a given size, kept while memory allows.

#include <cstdint>
#include <list>
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>

#include "platform/render/PixelImage.h"

typedef struct _cairo_surface cairo_surface_t;

namespace platform {

/// A drawn picture: premultiplied ARGB pixels (cairo's form, which pixman
/// composites fastest) and where its top-left corner lies from the element's
/// reference point, in pixels.
struct Raster {
  PixelImage pixels;
  int offsetX = 0, offsetY = 0;
  /// Every pixel fully covers what lies below: at full opacity it can be copied
  /// rather than blended, which is several times faster for a backdrop.
  bool opaque = false;
  Raster() = default;
  Raster(PixelImage p, int ox, int oy) : pixels(std::move(p)), offsetX(ox), offsetY(oy) {}
  std::size_t bytes() const { return pixels.bytes(); }
};
using RasterPtr = std::shared_ptr<const Raster>;

/// A picture drawn upright at a scale and kept in cairo's own form, so turned
/// and scaled copies of it cost a resample instead of a new vector drawing.
struct Upright {
  cairo_surface_t* surface = nullptr;
  int x0 = 0, y0 = 0;  ///< pixel corner from the reference point
  double sx = 1, sy = 1;
  Upright() = default;
  Upright(const Upright&) = delete;
  Upright& operator=(const Upright&) = delete;
  ~Upright();
  std::size_t bytes() const;
};
using UprightPtr = std::shared_ptr<const Upright>;

/// Least recently used entries go first when the budget is passed, but never
/// one held elsewhere too (a picture on screen): the budget bounds what is kept
/// for later, and what is on screen is drawn from the cache every frame.
template <class T>
class LruCache {
 public:
  using Ptr = std::shared_ptr<const T>;
  explicit LruCache(std::size_t budgetBytes) : budget_(budgetBytes) {}
  void setBudget(std::size_t bytes) {
    budget_ = bytes;
    evict();
  }
  Ptr get(const std::string& key) {
    auto it = map_.find(key);
    if (it == map_.end()) return nullptr;
    order_.splice(order_.begin(), order_, it->second.order);
    return it->second.value;
  }
  void put(const std::string& key, Ptr value) {
    if (auto it = map_.find(key); it != map_.end()) {
      bytes_ -= size(it->second.value);
      order_.erase(it->second.order);
      map_.erase(it);
    }
    order_.push_front(key);
    bytes_ += size(value);
    map_.emplace(key, Entry{std::move(value), order_.begin()});
    evict();
  }
  void clear() {
    map_.clear();
    order_.clear();
    bytes_ = 0;
  }
  std::size_t bytes() const { return bytes_; }
  std::size_t size() const { return map_.size(); }

 private:
  static std::size_t size(const Ptr& p) { return p ? p->bytes() : 0; }
  void evict() {
    for (auto key = order_.end(); bytes_ > budget_ && key != order_.begin();) {
      --key;
      auto it = map_.find(*key);
      if (it->second.value && it->second.value.use_count() > 1) continue;
      bytes_ -= size(it->second.value);
      map_.erase(it);
      key = order_.erase(key);
    }
  }
  struct Entry {
    Ptr value;
    std::list<std::string>::iterator order;
  };
  std::size_t budget_;
  std::size_t bytes_ = 0;
  std::list<std::string> order_;  ///< most recent first
  std::unordered_map<std::string, Entry> map_;
};

using RasterCache = LruCache<Raster>;
using UprightCache = LruCache<Upright>;

}  // namespace platform

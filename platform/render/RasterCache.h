#pragma once
// Pictures already drawn at a given size, kept while memory allows.

#include <cstdint>
#include <list>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>

#include "platform/render/PixelImage.h"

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
  /// A picture of one colour throughout (a veil over the screen) keeps that
  /// colour, premultiplied, and its size in place of its pixels: it is painted
  /// as a fill.
  std::optional<std::uint32_t> colour;
  int colourWidth = 0, colourHeight = 0;
  Raster() = default;
  Raster(PixelImage p, int ox, int oy) : pixels(std::move(p)), offsetX(ox), offsetY(oy) {}
  std::size_t bytes() const { return pixels.bytes(); }
  int width() const { return colour ? colourWidth : pixels.width(); }
  int height() const { return colour ? colourHeight : pixels.height(); }
  /// It came out: pixels, or a colour.
  bool drawn() const { return colour || pixels; }
};
using RasterPtr = std::shared_ptr<const Raster>;

/// What a cache holds and may hold, for benchmarks.
struct CacheUse {
  std::size_t budget = 0;
  std::size_t bytes = 0;  ///< kept now
  std::size_t inUse = 0;  ///< of which held elsewhere too (on screen)
  std::size_t peak = 0;   ///< most ever kept at once
  std::size_t entries = 0;
};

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
    peak_ = std::max(peak_, bytes_);
    map_.emplace(key, Entry{std::move(value), order_.begin()});
    evict();
  }
  /// Lets go of what nobody holds beyond the budget (after pictures left the screen).
  void trim() { evict(); }
  void clear() {
    map_.clear();
    order_.clear();
    bytes_ = 0;
  }
  std::size_t bytes() const { return bytes_; }
  std::size_t size() const { return map_.size(); }
  CacheUse use() const {
    CacheUse u{budget_, bytes_, 0, peak_, map_.size()};
    for (const auto& [k, e] : map_)
      if (e.value && e.value.use_count() > 1) u.inUse += e.value->bytes();
    return u;
  }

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
  std::size_t peak_ = 0;
  std::list<std::string> order_;  ///< most recent first
  std::unordered_map<std::string, Entry> map_;
};

using RasterCache = LruCache<Raster>;

}  // namespace platform

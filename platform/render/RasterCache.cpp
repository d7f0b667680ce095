#include "platform/render/RasterCache.h"

#include <SDL.h>

namespace platform {

Raster::~Raster() {
  if (surface) SDL_FreeSurface(surface);
}

std::size_t Raster::bytes() const {
  return surface ? static_cast<std::size_t>(surface->pitch) * static_cast<std::size_t>(surface->h) : 0;
}

void RasterCache::setBudget(std::size_t bytes) {
  budget_ = bytes;
  evict();
}

RasterPtr RasterCache::get(const std::string& key) {
  auto it = map_.find(key);
  if (it == map_.end()) return nullptr;
  order_.splice(order_.begin(), order_, it->second.order);
  return it->second.raster;
}

void RasterCache::put(const std::string& key, RasterPtr raster) {
  if (auto it = map_.find(key); it != map_.end()) {
    bytes_ -= it->second.raster ? it->second.raster->bytes() : 0;
    order_.erase(it->second.order);
    map_.erase(it);
  }
  order_.push_front(key);
  bytes_ += raster ? raster->bytes() : 0;
  map_.emplace(key, Entry{std::move(raster), order_.begin()});
  evict();
}

void RasterCache::evict() {
  while (bytes_ > budget_ && order_.size() > 1) {
    auto it = map_.find(order_.back());
    bytes_ -= it->second.raster ? it->second.raster->bytes() : 0;
    map_.erase(it);
    order_.pop_back();
  }
}

void RasterCache::clear() {
  map_.clear();
  order_.clear();
  bytes_ = 0;
}

}  // namespace platform

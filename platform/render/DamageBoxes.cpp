#include "platform/render/DamageBoxes.h"

#include <algorithm>
#include <limits>

namespace platform {
namespace {

constexpr std::size_t kMaxBoxes = 8;
// Every box costs a pass over the display list and a call to the window
// system: a little area redrawn for nothing is cheaper than two boxes.
constexpr long kSlack = 32 * 32;

}  // namespace

std::vector<PixelRect> damageBoxes(std::vector<PixelRect> rects, const PixelRect& all) {
  for (auto& r : rects) r = intersect(r, all);
  std::erase_if(rects, [](const PixelRect& r) { return r.empty(); });
  for (bool merged = true; merged;) {
    merged = false;
    for (std::size_t i = 0; i < rects.size(); ++i) {
      for (std::size_t j = i + 1; j < rects.size();) {
        PixelRect u = unite(rects[i], rects[j]);
        if (u.area() <= rects[i].area() + rects[j].area() + kSlack) {
          rects[i] = u;
          rects[j] = rects.back();
          rects.pop_back();
          merged = true;
        } else {
          ++j;
        }
      }
    }
  }
  while (rects.size() > kMaxBoxes) {
    std::size_t bi = 0, bj = 1;
    long best = std::numeric_limits<long>::max();
    for (std::size_t i = 0; i < rects.size(); ++i)
      for (std::size_t j = i + 1; j < rects.size(); ++j) {
        long waste = unite(rects[i], rects[j]).area() - rects[i].area() - rects[j].area();
        if (waste < best) best = waste, bi = i, bj = j;
      }
    rects[bi] = unite(rects[bi], rects[bj]);
    rects[bj] = rects.back();
    rects.pop_back();
  }
  long total = 0;
  for (const auto& r : rects) total += r.area();
  if (total > all.area() * 6 / 10) return {all};
  return rects;
}

}  // namespace platform

#pragma once
// How far apart two frames' colours lie, for tests that compare what is drawn.

#include <algorithm>
#include <cstdint>
#include <cstdlib>

#include "platform/render/PixelImage.h"

namespace golvix::test {

/// The largest difference in one colour channel between two pixels (alpha
/// left out: the window's pixels have none).
inline int channelDifference(std::uint32_t a, std::uint32_t b) {
  int most = 0;
  for (int shift = 0; shift < 24; shift += 8)
    most = std::max(most, std::abs(static_cast<int>((a >> shift) & 0xFF) -
                                   static_cast<int>((b >> shift) & 0xFF)));
  return most;
}

/// The same over two pictures of one size.
inline int channelDifference(const platform::PixelView& a, const platform::PixelView& b) {
  int most = 0;
  for (int y = 0; y < a.height; ++y)
    for (int x = 0; x < a.width; ++x)
      most = std::max(most, channelDifference(a.at(x, y), b.at(x, y)));
  return most;
}

}  // namespace golvix::test

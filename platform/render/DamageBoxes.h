#pragma once
// What changed in a frame, as the few boxes worth redrawing.

#include <vector>

#include "platform/render/PixelRect.h"

namespace platform {

/// The changed rectangles of the target `all` as a few boxes: boxes that
/// overlap, or whose union wastes little, become one; the closest pairs are
/// merged until at most eight remain; and the whole target is redrawn once
/// they cover more than 60 % of it. Scattered changes (confetti) stay apart.
std::vector<PixelRect> damageBoxes(std::vector<PixelRect> rects, const PixelRect& all);

}  // namespace platform

#pragma once
// Turned pictures composited straight from an upright drawing.

#include <cstdint>

#include "platform/display/Geometry.h"
#include "platform/render/PixelImage.h"
#include "platform/render/PixelRect.h"

namespace platform {

/// Composites the premultiplied `src` over the opaque `dst` inside `area`,
/// sampling it bilinearly at toSource(pixel centre), at opacity alpha / 255.
/// Beside pixman's general path for turned sources, it skips the rows' ends
/// that miss the picture and the transparent parts of it (most of a burst of
/// confetti), and is several times faster there.
void resampleOver(const PixelView& src, const PixelView& dst, const PixelRect& area,
                  const Affine& toSource, std::uint8_t alpha);

}  // namespace platform

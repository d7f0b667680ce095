#pragma once
// Vector pictures drawn into pixels with cairo.

#include <cstdint>
#include <optional>

#include "platform/display/Geometry.h"
#include "platform/render/RasterCache.h"

namespace platform {

class SvgDocument;

/// The picture under the linear part of `toPixels` (its translation is ignored):
/// the raster's offset says where its corner lies from the reference point.
RasterPtr rasterizeSvg(const SvgDocument& doc, const Affine& toPixels);

/// A rounded rectangle of w × h units under the linear part of `toPixels`.
RasterPtr rasterizeRect(double w, double h, double radius, std::uint32_t fill, double fillAlpha,
                        std::optional<std::uint32_t> stroke, double strokeWidth,
                        const Affine& toPixels);

}  // namespace platform

#pragma once
// Vector pictures drawn into pixels with cairo.

#include <cstdint>
#include <optional>
#include <string>

#include "platform/display/Geometry.h"
#include "platform/render/PixelRect.h"
#include "platform/render/RasterCache.h"

namespace platform {

class SvgDocument;

/// The pixels that `local` covers under the linear part of `t`, from the
/// reference point: where a raster of it lies and how big it is.
PixelRect rasterBox(const Rect& local, const Affine& t);

/// The libraries that draw, told by their files (size, time, inode) without
/// loading them: pictures kept from another version may differ by a pixel, and
/// a start whose pictures are all kept never loads them.
std::string drawingFilesStamp();

/// Whether the drawing libraries have been loaded (or tried), without loading them.
bool drawingLibraryOpen();

/// The picture under the linear part of `toPixels` (its translation is ignored):
/// the raster's offset says where its corner lies from the reference point.
/// A large picture of one colour comes back as that colour (`Raster::colour`).
RasterPtr rasterizeSvg(const SvgDocument& doc, const Affine& toPixels);

/// The picture upright at scale (sx, sy), kept for turning and scaling later;
/// its offset is its corner at that scale.
RasterPtr rasterizeUpright(const SvgDocument& doc, double sx, double sy);

/// An upright picture drawn at (upSx, upSy), resampled bilinearly under the
/// linear part of `toPixels` (pixman only: no drawing library).
RasterPtr transformUpright(const Raster& upright, double upSx, double upSy, const Rect& viewBox,
                           const Affine& toPixels);

/// A rounded rectangle of w × h units under the linear part of `toPixels`.
RasterPtr rasterizeRect(double w, double h, double radius, std::uint32_t fill, double fillAlpha,
                        std::optional<std::uint32_t> stroke, double strokeWidth,
                        const Affine& toPixels);

/// `src` resampled to w × h pixels (a line of text in a window stretched
/// unevenly); opaque or not as `src` is.
PixelImage stretchImage(const PixelImage& src, int w, int h);

}  // namespace platform

/*
 * Owns 32-bit pixel buffers through pixman's reference count, and copies, compares, saves and
 * loads them through borrowed views. PNG work goes through cairo, reached by `drawing()` only
 * after `drawingLibrary()` has succeeded. Loading copies cairo's pixels into a fresh pixman image,
 * so nothing returned depends on the cairo surface.
 */
#include "platform/render/PixelImage.h"

#include <pixman.h>

#include <cstring>
#include <utility>

#include "platform/core/Log.h"
#include "platform/render/DrawingLibrary.h"

namespace platform {

PixelImage::PixelImage(int width, int height, bool alpha) : alpha_(alpha) {
  // A refused size leaves `image_` null, the empty state: it tests false, and its sizes and byte
  // count are zero.
  if (width <= 0 || height <= 0) return;
  // pixman clears the pixels it allocates itself.
  image_ = pixman_image_create_bits(alpha ? PIXMAN_a8r8g8b8 : PIXMAN_x8r8g8b8, width, height,
                                    nullptr, 0);
}

PixelImage::~PixelImage() {
  if (image_) pixman_image_unref(image_);
}

// The source is left null, so its destructor releases nothing and the one reference has one owner.
PixelImage::PixelImage(PixelImage&& other) noexcept
    : image_(std::exchange(other.image_, nullptr)), alpha_(other.alpha_) {}

PixelImage& PixelImage::operator=(PixelImage&& other) noexcept {
  // Without this check, assigning an image to itself would release its pixels and then keep the
  // dangling pointer.
  if (this != &other) {
    if (image_) pixman_image_unref(image_);
    image_ = std::exchange(other.image_, nullptr);
    alpha_ = other.alpha_;
  }
  return *this;
}

int PixelImage::width() const {
  return image_ ? pixman_image_get_width(image_) : 0;
}
int PixelImage::height() const {
  return image_ ? pixman_image_get_height(image_) : 0;
}

// The view borrows: its pointer is good only while the pixman image lives.
PixelView PixelImage::view() const {
  if (!image_) return {};
  return {pixman_image_get_data(image_), width(), height(), pixman_image_get_stride(image_)};
}

// Counts whole strides, so any padding at the row ends is included.
std::size_t PixelImage::bytes() const {
  return image_ ? static_cast<std::size_t>(pixman_image_get_stride(image_)) *
                      static_cast<std::size_t>(height())
                : 0;
}

bool savePng(const PixelView& pixels, const std::filesystem::path& file) {
  if (!pixels.pixels || pixels.width <= 0 || pixels.height <= 0) return false;
  std::string why;
  if (!drawingLibrary(&why)) {
    logError("cannot write screenshot ", file.string(), ": ", why);
    return false;
  }
  std::error_code ec;
  // The error is dropped here because a folder that could not be made shows up as a failed write
  // below.
  if (file.has_parent_path()) std::filesystem::create_directories(file.parent_path(), ec);
  // Cairo draws on the caller's pixels without copying them, so they must outlive `s`. RGB24
  // ignores the top byte, which keeps alpha out of the file.
  cairo_surface_t* s = drawing().cairo_image_surface_create_for_data(
      reinterpret_cast<unsigned char*>(pixels.pixels), CAIRO_FORMAT_RGB24, pixels.width,
      pixels.height, pixels.stride);
  // Cairo returns an error surface rather than null, so the status is what tells, and destroying
  // it is right either way.
  cairo_status_t status = drawing().cairo_surface_status(s);
  if (status == CAIRO_STATUS_SUCCESS)
    status = drawing().cairo_surface_write_to_png(s, file.c_str());
  drawing().cairo_surface_destroy(s);
  if (status != CAIRO_STATUS_SUCCESS) {
    logError("cannot write screenshot ", file.string(), ": ",
             drawing().cairo_status_to_string(status));
    return false;
  }
  return true;
}

namespace {

unsigned char* row(const PixelView& v, int y) {
  // The stride is in bytes, hence the byte pointer; widening `y` first keeps the product from
  // overflowing an int on 64-bit Linux.
  return reinterpret_cast<unsigned char*>(v.pixels) + static_cast<long>(y) * v.stride;
}

}  // namespace

// Goes row by row because the two strides may differ; only `from`'s size is looked at, so a
// smaller `to` would be overrun.
void copyPixels(const PixelView& from, const PixelView& to) {
  for (int y = 0; y < from.height; ++y)
    std::memcpy(row(to, y), row(from, y), static_cast<std::size_t>(from.width) * 4);
}

// Row padding is left out, but the top byte counts even for opaque pixels.
bool samePixels(const PixelView& a, const PixelView& b) {
  if (a.width != b.width || a.height != b.height) return false;
  for (int y = 0; y < a.height; ++y)
    if (std::memcmp(row(a, y), row(b, y), static_cast<std::size_t>(a.width) * 4) != 0) return false;
  return true;
}

PixelImage loadPng(const std::filesystem::path& file) {
  if (!drawingLibrary()) return {};
  cairo_surface_t* s = drawing().cairo_image_surface_create_from_png(file.c_str());
  PixelImage out;
  if (drawing().cairo_surface_status(s) == CAIRO_STATUS_SUCCESS) {
    bool alpha = drawing().cairo_image_surface_get_format(s) == CAIRO_FORMAT_ARGB32;
    out = PixelImage(drawing().cairo_image_surface_get_width(s),
                     drawing().cairo_image_surface_get_height(s), alpha);
    if (out)
      copyPixels({reinterpret_cast<std::uint32_t*>(drawing().cairo_image_surface_get_data(s)),
                  out.width(), out.height(), drawing().cairo_image_surface_get_stride(s)},
                 out.view());
  }
  // Released only after the copy, since the data pointer belongs to the surface.
  drawing().cairo_surface_destroy(s);
  return out;
}

}  // namespace platform

#pragma once
// Pixels the renderer owns: 32 bits a pixel in pixman's and cairo's layout.

#include <cstdint>
#include <filesystem>

typedef union pixman_image pixman_image_t;

namespace platform {

/// Borrowed pixels: what a window or a test hands the compositor to draw into.
/// Each pixel is 0xAARRGGBB in native byte order (the top byte is unused for
/// an opaque target); `stride` is in bytes.
struct PixelView {
  std::uint32_t* pixels = nullptr;
  int width = 0, height = 0;
  int stride = 0;

  std::uint32_t at(int x, int y) const {
    return reinterpret_cast<const std::uint32_t*>(reinterpret_cast<const unsigned char*>(pixels) +
                                                  static_cast<long>(y) * stride)[x];
  }
};

/// An owned picture, premultiplied ARGB (`alpha`) or opaque RGB, held as a
/// pixman image so that it composites without a copy. Moves, never copies.
class PixelImage {
 public:
  PixelImage() = default;
  /// A cleared w × h picture; empty when w or h is not positive or memory runs out.
  PixelImage(int width, int height, bool alpha);
  ~PixelImage();
  PixelImage(PixelImage&& other) noexcept;
  PixelImage& operator=(PixelImage&& other) noexcept;
  PixelImage(const PixelImage&) = delete;
  PixelImage& operator=(const PixelImage&) = delete;

  explicit operator bool() const { return image_ != nullptr; }
  int width() const;
  int height() const;
  bool hasAlpha() const { return alpha_; }
  PixelView view() const;
  std::size_t bytes() const;
  pixman_image_t* pixman() const { return image_; }

 private:
  pixman_image_t* image_ = nullptr;
  bool alpha_ = false;
};

/// Copies `from` into the top left of `to`, which is at least as large.
void copyPixels(const PixelView& from, const PixelView& to);
/// Both are of one size and hold the same pixels, byte for byte.
bool samePixels(const PixelView& a, const PixelView& b);

/// Writes what is seen as an RGB PNG (no alpha channel); false, with a
/// diagnostic, when it cannot.
bool savePng(const PixelView& pixels, const std::filesystem::path& file);
/// Reads a PNG as opaque or premultiplied pixels; empty when it cannot.
PixelImage loadPng(const std::filesystem::path& file);

}  // namespace platform

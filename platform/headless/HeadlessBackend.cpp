/*
 * Draws a stage into a PNG with no window behind it. The pixel size kept here sizes a fresh image
 * for each screenshot, while a single compositor serves them all.
 */
#include "platform/headless/HeadlessBackend.h"

#include <algorithm>

#include "platform/render/Compositor.h"
#include "platform/render/PixelImage.h"

namespace platform {

HeadlessBackend::HeadlessBackend(TextDrawer& fonts) : fonts_(fonts) {}
HeadlessBackend::~HeadlessBackend() = default;

Compositor& HeadlessBackend::compositor() {
  // Made on the first screenshot: most headless runs never take one.
  if (!compositor_) compositor_ = std::make_unique<Compositor>(fonts_);
  return *compositor_;
}

void HeadlessBackend::setPixelSize(int width, int height) {
  // Held to 1..16384: 0 or a negative width becomes 1.
  width_ = std::clamp(width, 1, 16384);
  height_ = std::clamp(height, 1, 16384);
}

void HeadlessBackend::setKeepAspect(bool keep, std::uint32_t bandRgb) {
  compositor().setKeepAspect(keep, bandRgb);
}

bool HeadlessBackend::screenshot(Stage& stage, const std::filesystem::path& file) {
  PixelImage target(width_, height_, false);
  // Nothing is drawn or written when the image could not be made.
  if (!target) return false;
  compositor().invalidate();
  compositor().draw(stage, target.view(), true);
  return savePng(target.view(), file);
}

}  // namespace platform

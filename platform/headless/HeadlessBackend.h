#pragma once
// No window: input comes only from scripts and tests, nothing is drawn unless
// a screenshot is asked for, and waiting is the virtual clock's business.

#include <cstdint>
#include <memory>
#include <string>

#include "platform/backend/Backend.h"

namespace platform {

class Compositor;
class TextDrawer;

class HeadlessBackend final : public Backend {
 public:
  /// Text is drawn by `fonts`, which whoever composes the program provides.
  explicit HeadlessBackend(TextDrawer& fonts);
  ~HeadlessBackend() override;

  bool pumpInput(InputRouter&) override { return false; }
  void waitUntil(std::optional<Micros>) override {}
  void wake() override {}
  void present(Stage&) override {}
  /// Draws the whole stage into a PNG of the pixel size (800×600 unless set).
  bool screenshot(Stage& stage, const std::filesystem::path& file) override;
  std::string clipboardText() override { return clipboard_; }
  void setCursor(Cursor c) override { cursor_ = c; }
  bool hasWindow() const override { return false; }

  /// The size screenshots are drawn at, as a window of that size would show it.
  void setPixelSize(int width, int height);
  /// Keeps the stage's 4:3 shape in screenshots, with bands of `bandRgb`.
  void setKeepAspect(bool keep, std::uint32_t bandRgb = 0x000000);
  void setClipboardText(std::string s) { clipboard_ = std::move(s); }
  Cursor cursor() const { return cursor_; }

 private:
  Compositor& compositor();

  TextDrawer& fonts_;
  std::unique_ptr<Compositor> compositor_;
  int width_ = 800, height_ = 600;
  std::string clipboard_;
  Cursor cursor_ = Cursor::Arrow;
};

}  // namespace platform

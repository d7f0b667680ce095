#pragma once
// No window: input comes only from scripts and tests, nothing is drawn unless
// a screenshot is asked for, and waiting is the virtual clock's business.

#include <memory>
#include <string>

#include "platform/backend/Backend.h"

namespace platform {

class Compositor;
class TtfFonts;

class HeadlessBackend final : public Backend {
 public:
  explicit HeadlessBackend(TtfFonts& fonts);
  ~HeadlessBackend() override;

  bool pumpInput(InputRouter&) override { return false; }
  void waitUntil(std::optional<Micros>) override {}
  void wake() override {}
  void present(Stage&) override {}
  /// Draws the whole stage at 800×600 into a PNG.
  bool screenshot(Stage& stage, const std::filesystem::path& file) override;
  std::string clipboardText() override { return clipboard_; }
  void setCursor(Cursor c) override { cursor_ = c; }
  bool hasWindow() const override { return false; }

  void setClipboardText(std::string s) { clipboard_ = std::move(s); }
  Cursor cursor() const { return cursor_; }

 private:
  TtfFonts& fonts_;
  std::unique_ptr<Compositor> compositor_;
  std::string clipboard_;
  Cursor cursor_ = Cursor::Arrow;
};

}  // namespace platform

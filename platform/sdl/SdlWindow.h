#pragma once
// The real window: SDL video with a software surface we composite into, so a
// machine without a GPU redraws only what changed and idles at almost no CPU.

#include <memory>
#include <string>

#include "platform/backend/Backend.h"
#include "platform/render/Compositor.h"

struct SDL_Window;
struct SDL_Cursor;

namespace platform {

class TtfFonts;

class SdlWindow final : public Backend {
 public:
  /// Opens an 800×600 resizable window. Without a display (or on SDL's dummy
  /// and offscreen drivers, unless `allowNoDisplay`) it fails with the reason.
  static std::unique_ptr<SdlWindow> open(TtfFonts& fonts, const Clock& clock, bool allowNoDisplay,
                                         std::string* error);
  ~SdlWindow() override;

  bool pumpInput(InputRouter& input) override;
  void waitUntil(std::optional<Micros> deadline) override;
  void wake() override;
  void present(Stage& stage) override;
  bool screenshot(Stage& stage, const std::filesystem::path& file) override;
  std::string clipboardText() override;
  void setCursor(Cursor cursor) override;
  bool hasWindow() const override { return true; }

  /// What the last present drew, for benchmarks.
  const Compositor::Frame& lastFrame() const { return last_; }
  void setSize(int w, int h);
  Compositor& compositor() { return compositor_; }
  /// The window's drawing size in pixels.
  void pixelSize(int* w, int* h) const;
  void toggleFullscreen();

 private:
  SdlWindow(SDL_Window* window, TtfFonts& fonts, const Clock& clock, unsigned wakeEvent);
  Point toStage(int x, int y) const;

  SDL_Window* window_;
  Compositor compositor_;
  const Clock& clock_;
  unsigned wakeEvent_;
  bool needFull_ = true;
  bool textInput_ = false;
  SDL_Cursor* arrow_ = nullptr;
  SDL_Cursor* hand_ = nullptr;
  SDL_Cursor* ibeam_ = nullptr;
  Compositor::Frame last_;
};

}  // namespace platform

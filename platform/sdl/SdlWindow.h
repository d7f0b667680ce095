#pragma once
// The real window: SDL video with a software surface we composite into, so a
// machine without a GPU redraws only what changed and idles at almost no CPU.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/backend/Backend.h"
#include "platform/render/Compositor.h"
#include "platform/render/PixelImage.h"

struct SDL_Window;
struct SDL_Cursor;
struct SDL_Rect;
struct SDL_Surface;

namespace platform {

class TextDrawer;

class SdlWindow final : public Backend {
 public:
  /// Opens an 800×600 resizable window. Without a display (or on SDL's dummy
  /// and offscreen drivers, unless `allowNoDisplay`) it fails with the reason.
  static std::unique_ptr<SdlWindow> open(TextDrawer& fonts, const Clock& clock, bool allowNoDisplay,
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
  /// The pixels the last present left in the window.
  const PixelView& shown() const { return drawn_; }
  /// Puts `frame` on the screen before the first present, which then draws
  /// the whole window again. False (and nothing shown) when it is not of the
  /// window's size.
  bool showFrame(const PixelImage& frame);
  /// Resizes the window, centred on its screen, and leaves full screen.
  void setSize(int w, int h);
  Compositor& compositor() { return compositor_; }
  /// The window's drawing size in pixels.
  void pixelSize(int* w, int* h) const;
  /// Switches between a window and covering the whole screen; F11 does the
  /// same, and Esc leaves full screen.
  void toggleFullscreen();
  bool fullscreen() const { return fullscreen_; }
  /// Keeps the stage's 4:3 shape, centred, with bands of `bandRgb` where the
  /// window is wider or taller; by default the stage stretches to fill it.
  void setKeepAspect(bool keep, std::uint32_t bandRgb = 0x000000);
  void setTitle(const std::string& title);

 private:
  SdlWindow(SDL_Window* window, TextDrawer& fonts, const Clock& clock, unsigned wakeEvent);
  Point toStage(const Stage& stage, int x, int y) const;
  /// What the compositor draws into: the window's own pixels, or a copy
  /// when they are not 32-bit RGB.
  PixelView canvas(SDL_Surface* surface);
  /// Copies `rects` of the copy into the window's own pixels (all of it when
  /// there are none); false when SDL cannot.
  bool copyShadow(SDL_Surface* surface, const std::vector<SDL_Rect>& rects);

  SDL_Window* window_;
  Compositor compositor_;
  const Clock& clock_;
  unsigned wakeEvent_;
  int displayFd_ = -1;  ///< the X server's connection, when the window is on X
  int wakeFd_ = -1;     ///< counts wakes from other threads
  int timerFd_ = -1;    ///< the next deadline, on X
  bool needFull_ = true;
  bool textInput_ = false;
  bool fullscreen_ = false;
  /// The window's size before full screen, to go back to.
  struct {
    int w = 800, h = 600;
  } windowed_;
  PixelImage shadow_;
  PixelView drawn_;  ///< where the last frame was drawn
  SDL_Cursor* arrow_ = nullptr;
  SDL_Cursor* hand_ = nullptr;
  SDL_Cursor* ibeam_ = nullptr;
  Compositor::Frame last_;
};

}  // namespace platform

#pragma once
// What the main loop needs of a window system: input, waiting, drawing.

#include <filesystem>
#include <optional>
#include <string>

#include "platform/core/Clock.h"
#include "platform/display/InputRouter.h"

namespace platform {

class Stage;

class Backend {
 public:
  virtual ~Backend() = default;
  /// Hands pending window input to the router (pointer, keys, text). True when
  /// the player asked to close the window.
  virtual bool pumpInput(InputRouter& input) = 0;
  /// Blocks until the deadline (forever without one), input, or wake().
  virtual void waitUntil(std::optional<Micros> deadline) = 0;
  /// Thread-safe: ends a waitUntil early.
  virtual void wake() = 0;
  /// Draws what changed on the stage.
  virtual void present(Stage& stage) = 0;
  /// A PNG of the stage as it is now.
  virtual bool screenshot(Stage& stage, const std::filesystem::path& file) = 0;
  virtual std::string clipboardText() = 0;
  virtual void setCursor(Cursor cursor) = 0;
  /// Whether there is a window at all.
  virtual bool hasWindow() const = 0;
};

}  // namespace platform

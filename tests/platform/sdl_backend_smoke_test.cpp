// The real window back end, run under SDL's dummy video driver: it opens, draws
// only what changed, shows a kept frame, writes a screenshot, covers the
// screen and keeps 4:3.

#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <utility>

#include "game/Fontes.h"
#include "platform/display/Shape.h"
#include "platform/display/Stage.h"
#include "platform/render/PixelImage.h"
#include "platform/sdl/SdlWindow.h"
#include "platform/sdl/TtfFonts.h"
#include "tests/support/TestGame.h"

namespace platform {
namespace {

class SdlBackendSmoke : public ::testing::Test {
 protected:
  // Must run before a window is opened, since SDL reads the variable when its video part starts;
  // the 1 replaces a value already set.
  void SetUp() override { setenv("SDL_VIDEODRIVER", "dummy", 1); }
  // Gives null on failure, with the reason in error_. Fonts and clock belong to the fixture, so
  // they outlive the windows the tests hold as locals.
  std::unique_ptr<SdlWindow> open(bool allowNoDisplay) {
    return SdlWindow::open(fonts_, clock_, allowNoDisplay, &error_);
  }
  /// The window's screenshot, read back.
  PixelImage shot(SdlWindow& window, Stage& stage, const std::string& name) {
    auto file = dir_.path() / name;
    EXPECT_TRUE(window.screenshot(stage, file));
    return loadPng(file);
  }

  TtfFonts fonts_{std::filesystem::path(GOLVIX_DEFAULT_ASSETS) / "fonts", golvix::fontesDoJogo()};
  SystemClock clock_;
  std::string error_;
  golvix::test::TempDir dir_;
};

TEST_F(SdlBackendSmoke, OpensDrawsWhatChangedAndTakesAScreenshot) {
  // The dummy driver counts as having no display, so opening is refused unless the caller allows
  // it.
  auto refused = open(false);
  EXPECT_EQ(refused, nullptr) << "without a display it must not run invisibly";
  EXPECT_NE(error_.find("no display"), std::string::npos) << error_;

  auto window = open(true);
  ASSERT_NE(window, nullptr) << error_;
  Stage stage;
  Shape& box = stage.add<Shape>(100, 100, 0xE03C31);
  box.setPosition(350, 250);
  window->present(stage);
  EXPECT_TRUE(window->lastFrame().full);
  window->present(stage);
  EXPECT_TRUE(window->lastFrame().rects.empty()) << "nothing changed, nothing drawn";
  box.setX(360);
  window->present(stage);
  ASSERT_FALSE(window->lastFrame().full);
  // Moving the 100 × 100 box by 10 touches 110 × 100 = 11000 pixels, or 20000 if old and new
  // places are drawn apart. Both stay below the limit of 48000, a tenth of the window.
  EXPECT_LT(window->lastFrame().pixels, 800L * 600 / 10) << "only the moved box is redrawn";

  PixelImage png = shot(*window, stage, "shot.png");
  ASSERT_TRUE(png);
  EXPECT_EQ(png.width(), 800);
  EXPECT_EQ(png.height(), 600);
}

TEST_F(SdlBackendSmoke, AKeptFrameShowsOnlyAtTheWindowsSizeAndIsThenDrawnOver) {
  auto window = open(true);
  ASSERT_NE(window, nullptr) << error_;
  Stage stage;
  stage.add<Shape>(100, 100, 0xE03C31).setPosition(350, 250);
  window->present(stage);
  // The second present leaves nothing waiting to be drawn, so an empty list after the refused
  // frame can be put down to the refusal.
  window->present(stage);
  ASSERT_TRUE(window->lastFrame().rects.empty());

  EXPECT_FALSE(window->showFrame(PixelImage(640, 480, false)));
  window->present(stage);
  EXPECT_TRUE(window->lastFrame().rects.empty()) << "a frame refused still redrew the window";

  PixelImage frame(800, 600, false);
  ASSERT_TRUE(window->showFrame(frame));
  // What was shown is not what the stage draws: the next present covers all of it.
  window->present(stage);
  EXPECT_TRUE(window->lastFrame().full);
  // The point (400, 300) lies inside the box, which covers 350 to 449 across and 250 to 349 down.
  // The mask drops the top byte so that only the colour is compared.
  EXPECT_EQ(window->shown().at(400, 300) & 0xFFFFFF, 0xE03C31u);
}

TEST_F(SdlBackendSmoke, FullScreenCoversTheDisplayAndKeptAspectDrawsBands) {
  auto window = open(true);
  ASSERT_NE(window, nullptr) << error_;
  Stage stage;
  // Fills the whole 800 × 600 stage, so a pixel of another colour in the screenshot must belong to
  // a band.
  stage.add<Shape>(800, 600, 0x2E8B3A);
  auto size = [&] {
    int w = 0, h = 0;
    window->pixelSize(&w, &h);
    return std::make_pair(w, h);
  };
  window->setSize(1280, 720);
  window->present(stage);
  EXPECT_EQ(size(), std::make_pair(1280, 720));

  SDL_Rect screen;
  // The screen's size is asked of SDL, as it depends on the driver and is not fixed by the test.
  ASSERT_EQ(SDL_GetDisplayBounds(0, &screen), 0) << SDL_GetError();
  window->toggleFullscreen();
  window->present(stage);
  EXPECT_TRUE(window->fullscreen());
  EXPECT_EQ(size(), std::make_pair(screen.w, screen.h)) << "the whole screen, drawn whole";
  window->toggleFullscreen();
  window->present(stage);
  EXPECT_FALSE(window->fullscreen());
  EXPECT_EQ(size(), std::make_pair(1280, 720)) << "back to the size it had";

  constexpr std::uint32_t kNavy = 0x1F3B73;
  // The scale is the smaller of 1280 / 800 = 1.6 and 720 / 600 = 1.2, so the stage becomes 960
  // wide and leaves (1280 - 960) / 2 = 160 columns a side. The points tested below are the outer
  // and inner edges of both bands, then the first, middle and last columns of the stage.
  window->setKeepAspect(true, kNavy);
  PixelImage png = shot(*window, stage, "kept.png");
  ASSERT_TRUE(png);
  ASSERT_EQ(png.width(), 1280);
  // 960 × 720 of stage in the middle, 160 columns of band on each side.
  for (int x : {0, 159, 1120, 1279}) EXPECT_EQ(png.view().at(x, 360) & 0xFFFFFF, kNavy) << x;
  for (int x : {160, 640, 1119}) EXPECT_EQ(png.view().at(x, 360) & 0xFFFFFF, 0x2E8B3Au) << x;
}

}  // namespace
}  // namespace platform

// The real window back end, run under SDL's dummy video driver: it opens, draws
// only what changed, and writes a screenshot.

#include <gtest/gtest.h>

#include <cstdlib>

#include "game/Fontes.h"
#include "platform/display/Shape.h"
#include "platform/display/Stage.h"
#include "platform/render/PixelImage.h"
#include "platform/sdl/SdlWindow.h"
#include "platform/sdl/TtfFonts.h"
#include "tests/support/TestGame.h"

namespace platform {
namespace {

TEST(SdlBackendSmoke, OpensDrawsWhatChangedAndTakesAScreenshot) {
  setenv("SDL_VIDEODRIVER", "dummy", 1);
  TtfFonts fonts(std::filesystem::path(GOLVIX_DEFAULT_ASSETS) / "fonts", golvix::fontesDoJogo());
  SystemClock clock;
  std::string error;
  auto refused = SdlWindow::open(fonts, clock, false, &error);
  EXPECT_EQ(refused, nullptr) << "without a display it must not run invisibly";
  EXPECT_NE(error.find("no display"), std::string::npos) << error;

  auto window = SdlWindow::open(fonts, clock, true, &error);
  ASSERT_NE(window, nullptr) << error;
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
  EXPECT_LT(window->lastFrame().pixels, 800L * 600 / 10) << "only the moved box is redrawn";

  golvix::test::TempDir dir;
  auto file = dir.path() / "shot.png";
  ASSERT_TRUE(window->screenshot(stage, file));
  PixelImage png = loadPng(file);
  ASSERT_TRUE(png);
  EXPECT_EQ(png.width(), 800);
  EXPECT_EQ(png.height(), 600);
}

}  // namespace
}  // namespace platform

// A screen where nothing moves costs nothing to draw: once its pictures are
// on screen, a frame draws no picture from its vectors and changes no pixel.
// The real screens, reached as a player reaches them, drawn at every frame
// as the window draws them.

#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "game/Fontes.h"
#include "platform/render/Compositor.h"
#include "platform/render/PixelImage.h"
#include "platform/sdl/TtfFonts.h"
#include "tests/support/TestGame.h"

namespace golvix::test {
namespace {

using namespace platform;

struct Screen {
  const char* name;
  std::string script;  ///< from the opening screen to the screen, at rest
  int width, height;
};

class StillScreen : public ::testing::TestWithParam<Screen> {
 protected:
  StillScreen()
      : fonts_(std::filesystem::path(GOLVIX_DEFAULT_ASSETS) / "fonts", fontesDoJogo()),
        compositor_(fonts_),
        target_(GetParam().width, GetParam().height, false) {}

  /// Steps a frame and draws it.
  Compositor::Frame frame() {
    game_.frames(1);
    return compositor_.draw(game_.stage(), target_.view(), false);
  }

  /// From the opening screen, script commands; every frame on the way is
  /// drawn, as in a window.
  void play(const std::string& commands) {
    game_.load("abertura");
    std::istringstream script(commands);
    for (std::string line; std::getline(script, line);) {
      if (line.rfind("frames ", 0) == 0) {
        for (int i = std::stoi(line.substr(7)); i > 0; --i) frame();
      } else {
        game_.run(line);
        frame();
      }
    }
  }

  TestGame game_;
  TtfFonts fonts_;
  Compositor compositor_;
  PixelImage target_;
};

TEST_P(StillScreen, DrawsNothingWhileNothingMoves) {
  play(GetParam().script);
  int drawn = 0, changed = 0;
  for (int i = 0; i < 90; ++i) {
    Compositor::Frame f = frame();
    drawn += f.rasterised;
    if (!f.rects.empty()) ++changed;
  }
  EXPECT_EQ(drawn, 0) << "pictures drawn from vectors at rest";
  EXPECT_EQ(changed, 0) << "frames that changed pixels at rest";
}

const std::string kToMenu =
    "frames 200\nclick btStart\nframes 3\nclick txtNome\ntype Lia Duarte\nclick txtNumero\n"
    "type 12\nclick txtEmail\ntype lia@escola.br\nclick btnAvancar\nframes 30";

INSTANTIATE_TEST_SUITE_P(
    Screens, StillScreen,
    ::testing::Values(Screen{"menu", kToMenu + "\nframes 120", 800, 600},
                      Screen{"menuFullHd", kToMenu + "\nframes 120", 1920, 1080},
                      Screen{"instructions",
                             kToMenu + "\nclick btnAdicao\nframes 30\nclick btnStart\nframes 150",
                             800, 600}),
    [](const auto& info) { return std::string(info.param.name); });

/// A question: the ball bounces on the spot, the stopwatch turns. Past the
/// ball's first bounce every picture it needs is drawn: later bounces and
/// the turning hands resample what is kept, and no frame draws from vectors.
class QuestionScreen : public StillScreen {};

TEST_P(QuestionScreen, DrawsFromVectorsOnlyTheFirstTime) {
  play(kToMenu + "\nclick btnAdicao\nframes 30\nclick btnStart\nframes 30\nclick btnOK\nframes 60");
  int drawn = 0;
  for (int i = 0; i < 90; ++i) drawn += frame().rasterised;
  EXPECT_EQ(drawn, 0) << "pictures drawn from vectors again in later bounces";
}

INSTANTIATE_TEST_SUITE_P(Sizes, QuestionScreen,
                         ::testing::Values(Screen{"question", "", 800, 600},
                                           Screen{"questionFullHd", "", 1920, 1080}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace golvix::test

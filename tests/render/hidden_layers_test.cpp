// What lies under a screen's solid backdrop is not looked at again while it
// stays hidden; the moment it could show (the backdrop goes, turns see-through,
// moves aside, or the hidden layer is raised above it) it is drawn as a fresh
// compositor draws it.

#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <functional>
#include <ostream>

#include "game/Fontes.h"
#include "platform/display/Art.h"
#include "platform/display/Shape.h"
#include "platform/display/Stage.h"
#include "platform/display/TextField.h"
#include "platform/render/Compositor.h"
#include "platform/render/PixelImage.h"
#include "platform/render/SvgDocument.h"
#include "platform/sdl/TtfFonts.h"

namespace golvix::test {
namespace {

using namespace platform;

struct Change {
  const char* name;
  std::function<void(Element& lower, Shape& cover)> apply;
};

void PrintTo(const Change& c, std::ostream* os) {
  *os << c.name;
}

class HiddenLayers : public ::testing::TestWithParam<Change> {
 protected:
  HiddenLayers()
      : fonts_(std::filesystem::path(GOLVIX_DEFAULT_ASSETS) / "fonts", fontesDoJogo()),
        drawn_(800, 600, false) {
    // A real picture of the game: the ball.
    auto ball = SvgDocument::load(std::filesystem::path(GOLVIX_DEFAULT_ASSETS) / "art" /
                                  "abertura" / "bola.svg");
    EXPECT_TRUE(ball) << "the ball's picture";
    Element& lower = stage_.add<Element>();
    lower.add<Art>(ball, ball ? ball->viewBox() : Rect{}).setPosition(40, 60);
    auto& text = lower.add<TextField>();
    text.setSize(300, 40);
    text.setText("Bem-vinda, Lia!");
    text.setPosition(200, 80);
    lower.add<Shape>(160, 90, 0x2A9D4B, 1.0, 14).setPosition(420, 300);
    lower_ = &lower;
    cover_ = &stage_.add<Shape>(800, 600, 0x1F3B73);
  }

  /// The stage as a compositor meeting it for the first time draws it.
  PixelImage fresh() {
    PixelImage out(800, 600, false);
    Compositor c(fonts_);
    c.draw(stage_, out.view(), true);
    return out;
  }

  TtfFonts fonts_;
  Stage stage_;
  Element* lower_ = nullptr;
  Shape* cover_ = nullptr;
  PixelImage drawn_;
};

TEST_P(HiddenLayers, ShowAsSoonAsTheyCanBeSeen) {
  Compositor compositor(fonts_);
  // Hidden, then met again unchanged under the cover a few times.
  for (int i = 0; i < 3; ++i) {
    compositor.draw(stage_, drawn_.view(), i == 0);
    stage_.invalidate();
  }
  GetParam().apply(*lower_, *cover_);
  for (int frame = 0; frame < 2; ++frame) {
    compositor.draw(stage_, drawn_.view(), false);
    PixelImage want = fresh();
    int wrong = 0;
    for (int y = 0; y < 600; ++y)
      for (int x = 0; x < 800; ++x)
        if ((drawn_.view().at(x, y) & 0xFFFFFF) != (want.view().at(x, y) & 0xFFFFFF)) ++wrong;
    EXPECT_EQ(wrong, 0) << GetParam().name << ", frame " << frame << ": pixels unlike a fresh draw";
    stage_.invalidate();
  }
}

INSTANTIATE_TEST_SUITE_P(
    Changes, HiddenLayers,
    ::testing::Values(Change{"nothing", [](Element&, Shape&) {}},
                      Change{"cover hidden", [](Element&, Shape& c) { c.setVisible(false); }},
                      Change{"cover removed", [](Element&, Shape& c) { c.remove(); }},
                      Change{"cover see-through", [](Element&, Shape& c) { c.setAlpha(0.5); }},
                      Change{"cover moved aside", [](Element&, Shape& c) { c.setX(300); }},
                      Change{"hidden layer raised", [](Element& l, Shape&) { l.raise(); }},
                      Change{"hidden layer changed, then cover gone",
                             [](Element& l, Shape& c) {
                               static_cast<TextField*>(l.childAt(1))->setText("Até logo!");
                               c.setVisible(false);
                             }}),
    [](const auto& info) {
      std::string n = info.param.name;
      for (char& ch : n)
        if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
      return n;
    });

}  // namespace
}  // namespace golvix::test

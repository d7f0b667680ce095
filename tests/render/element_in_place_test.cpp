// When a screen goes and the next one comes in the same frame, a new element
// often lands where one that went lay in memory. It must be drawn as what it
// is: not as the other's text, and not as a picture in motion because the
// other had another size (a window's worth of pixels for a backdrop).

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <ostream>
#include <string>

#include "game/Fontes.h"
#include "platform/display/Art.h"
#include "platform/display/Stage.h"
#include "platform/display/TextField.h"
#include "platform/render/Compositor.h"
#include "platform/render/PixelImage.h"
#include "platform/render/SvgDocument.h"
#include "platform/sdl/TtfFonts.h"
#include "tests/support/PixelDifference.h"

namespace golvix::test {
namespace {

using namespace platform;

const std::filesystem::path kArt = std::filesystem::path(GOLVIX_DEFAULT_ASSETS) / "art";

struct Swap {
  const char* name;
  /// Adds the element that goes, then the one that takes its place.
  std::function<Element&(Element&screen)> before, after;
};

void PrintTo(const Swap& s, std::ostream* os) {
  *os << s.name;
}

Element& text(Element& screen, const char* words) {
  auto& t = screen.add<TextField>();
  t.setSize(400, 60);
  t.setText(words);
  t.setPosition(120, 200);
  return t;
}

Element& backdrop(Element& screen, double scale) {
  // Loaded once, so that nothing else is allocated between the two elements.
  static const auto doc = SvgDocument::load(kArt / "fase" / "fundo.svg");
  EXPECT_TRUE(doc) << "the phase's backdrop";
  auto& art = screen.add<Art>(doc, doc ? doc->viewBox() : Rect{});
  art.setScale(scale);
  return art;
}

class ElementInPlace : public ::testing::TestWithParam<Swap> {
 protected:
  ElementInPlace()
      : fonts_(std::filesystem::path(GOLVIX_DEFAULT_ASSETS) / "fonts", fontesDoJogo()) {}
  TtfFonts fonts_;
};

TEST_P(ElementInPlace, IsDrawnAsItself) {
  Stage stage;
  Compositor compositor(fonts_);
  PixelImage shown(960, 720, false);
  Element& screen = stage.add<Element>();
  Element& old = GetParam().before(screen);
  for (int i = 0; i < 2; ++i) compositor.draw(stage, shown.view(), i == 0);

  // The old one goes and the new one comes between two frames, as when one
  // module replaces another. The allocator hands the freed memory straight
  // back to an element of the same kind made next; a sanitizer's build never
  // does, and there this is the plain case of a new element.
  old.remove();
  stage.collectRemoved();
  GetParam().after(screen);
  compositor.draw(stage, shown.view(), false);

  PixelImage fresh(960, 720, false);
  Compositor first(fonts_);
  first.draw(stage, fresh.view(), true);
  EXPECT_LE(channelDifference(shown.view(), fresh.view()), 1)
      << "the frame after the swap shows what a fresh draw of the stage shows";
  EXPECT_EQ(compositor.movingUse().bytes, 0u) << "nothing on the stage is in motion";
}

INSTANTIATE_TEST_SUITE_P(
    Swaps, ElementInPlace,
    ::testing::Values(Swap{"OtherText",
                           [](Element& s) -> Element& { return text(s, "Lia Duarte"); },
                           [](Element& s) -> Element& { return text(s, "Rui Sampaio"); }},
                      Swap{"PictureAtAnotherSize",
                           [](Element& s) -> Element& { return backdrop(s, 0.5); },
                           [](Element& s) -> Element& { return backdrop(s, 1.0); }}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace golvix::test

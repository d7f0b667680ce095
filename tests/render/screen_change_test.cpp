// When one screen replaces another between two frames, the pictures of the
// one that went are let go before the next one's are fetched: the two are
// never held at once, which was the peak of a whole part's memory.

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <vector>

#include "game/Fontes.h"
#include "platform/display/Art.h"
#include "platform/display/Stage.h"
#include "platform/render/Compositor.h"
#include "platform/render/PixelImage.h"
#include "platform/render/SvgDocument.h"
#include "platform/sdl/TtfFonts.h"

namespace golvix::test {
namespace {

using namespace platform;
namespace fs = std::filesystem;

const fs::path kArt = fs::path(GOLVIX_DEFAULT_ASSETS) / "art";

TEST(ScreenChange, TheScreenThatWentLetsGoOfItsPicturesBeforeTheNextIsDrawn) {
  TtfFonts fonts(fs::path(GOLVIX_DEFAULT_ASSETS) / "fonts", fontesDoJogo());
  Compositor compositor(fonts);
  Stage stage;
  // Three backdrops a screen, each a window of pixels: a screen fills the
  // budget for pictures at rest on its own.
  auto screen = [&stage](std::vector<const char*> names) -> Element& {
    Element& s = stage.add<Element>();
    for (const char* n : names) {
      auto doc = SvgDocument::load(kArt / n / "fundo.svg");
      EXPECT_TRUE(doc) << n;
      if (doc) s.add<Art>(doc, doc->viewBox()).setAlpha(0.5);
    }
    return s;
  };
  PixelImage target(800, 600, false);
  Element& first = screen({"abertura", "main", "score"});
  compositor.draw(stage, target.view(), true);
  const std::size_t one = 800u * 600 * 4;
  ASSERT_GE(compositor.stillUse().bytes, 3 * one);

  first.remove();
  screen({"ranking", "professor", "start_continue"});
  compositor.draw(stage, target.view(), false);
  CacheUse use = compositor.stillUse();
  EXPECT_GE(use.inUse, 3 * one) << "the new screen shows";
  EXPECT_LE(use.peak, use.budget + one) << "both screens' pictures were held at once";
}

}  // namespace
}  // namespace golvix::test

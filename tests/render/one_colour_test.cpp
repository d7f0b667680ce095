// A large picture of one colour (the veil a panel lays over the screen) is
// kept as its colour, not a window of pixels, and painted as a fill: what
// shows is what its pixels would show, under any fade, and what lies under a
// see-through one still shows.

#include <gtest/gtest.h>

#include <stdlib.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <ostream>
#include <string>

#include "game/Fontes.h"
#include "platform/display/Art.h"
#include "platform/display/Stage.h"
#include "platform/render/Compositor.h"
#include "platform/render/PixelImage.h"
#include "platform/render/Rasterize.h"
#include "platform/render/SvgDocument.h"
#include "platform/sdl/TtfFonts.h"
#include "tests/support/PixelDifference.h"

namespace golvix::test {
namespace {

using namespace platform;

// Rasterises large flat drawings and checks both how they are stored and what a stage shows when
// they are composited. Expected pixels come from a frame drawn without the veil, onto which blend
// lays the veil's colour by arithmetic, so the compositor's fill is compared with a separate
// calculation. The remaining test recolours the veil's own source in a temporary folder, then
// stacks opaque and fully transparent copies to see which one shows.
const std::filesystem::path kArt = std::filesystem::path(GOLVIX_DEFAULT_ASSETS) / "art";

/// Premultiplied `over` laid on the opaque `under` at `alpha`, as pixman does it.
std::uint32_t blend(std::uint32_t over, std::uint32_t under, double alpha) {
  std::uint32_t out = 0;
  double a = (over >> 24) / 255.0 * alpha;
  for (int shift = 0; shift < 24; shift += 8) {
    double o = ((over >> shift) & 0xFF) * alpha, u = (under >> shift) & 0xFF;
    out |= static_cast<std::uint32_t>(std::lround(o + u * (1 - a))) << shift;
  }
  return out;
}

struct Fade {
  const char* name;
  double alpha;
};

// GoogleTest finds this by argument lookup and prints the name when a case fails, instead of the
// struct's raw bytes.
void PrintTo(const Fade& f, std::ostream* os) {
  *os << f.name;
}

// The fonts are a member, so they outlive the compositor that a test body builds from them.
class OneColour : public ::testing::TestWithParam<Fade> {
 protected:
  OneColour() : fonts_(std::filesystem::path(GOLVIX_DEFAULT_ASSETS) / "fonts", fontesDoJogo()) {}

  TtfFonts fonts_;
};

TEST(OneColourPicture, IsKeptAsItsColourOnlyWhenLargeAndOfOneColour) {
  auto veil = SvgDocument::load(kArt / "main" / "veu.svg");
  auto backdrop = SvgDocument::load(kArt / "main" / "fundo.svg");
  ASSERT_TRUE(veil && backdrop);

  // The two scales differ on purpose: an 800 by 600 drawing becomes 1920 by 1080. With no pixels
  // held, width and height have to come from the size stored beside the colour.
  RasterPtr big = rasterizeSvg(*veil, Affine::scale(2.4, 1.8));
  ASSERT_TRUE(big && big->colour);
  EXPECT_EQ(big->bytes(), 0u);
  EXPECT_EQ(big->width(), 1920);
  EXPECT_EQ(big->height(), 1080);
  // An opacity of .45 gives 0.45 * 255 = 114.75, which rounds to 115.
  EXPECT_EQ(*big->colour >> 24, 115u) << "#0E1F45 at .45";

  // A small one is left as pixels: the look is not worth it.
  RasterPtr small = rasterizeSvg(*veil, Affine::scale(0.1, 0.1));
  ASSERT_TRUE(small);
  EXPECT_FALSE(small->colour);
  EXPECT_TRUE(small->pixels);

  RasterPtr painted = rasterizeSvg(*backdrop, Affine::scale(1, 1));
  ASSERT_TRUE(painted);
  EXPECT_FALSE(painted->colour);
}

TEST_P(OneColour, ShowsWhatItsPixelsWouldOverWhatLiesBelow) {
  auto veilDoc = SvgDocument::load(kArt / "main" / "veu.svg");
  auto backdropDoc = SvgDocument::load(kArt / "main" / "fundo.svg");
  ASSERT_TRUE(veilDoc && backdropDoc);
  const std::uint32_t colour = *rasterizeSvg(*veilDoc, Affine::scale(1, 1))->colour;

  Stage stage;
  stage.add<Art>(backdropDoc, backdropDoc->viewBox());
  Art& veil = stage.add<Art>(veilDoc, veilDoc->viewBox());
  veil.setPosition(400, 300);
  // Hidden for the first draw, so that under holds the backdrop alone. Drawing it with the veil
  // showing would make blend count the veil twice.
  veil.setVisible(false);

  Compositor compositor(fonts_);
  PixelImage under(800, 600, false), shown(800, 600, false);
  compositor.draw(stage, under.view(), true);
  veil.setVisible(true);
  veil.setAlpha(GetParam().alpha);
  // Twice: the first frame draws the picture, the next one reuses it.
  for (int frame = 0; frame < 2; ++frame) {
    compositor.draw(stage, shown.view(), true);
    int worst = 0;
    // Steps of 7 and 5 sample 86 rows by 160 columns, 13,760 pixels, spread over the window.
    for (int y = 0; y < 600; y += 7)
      for (int x = 0; x < 800; x += 5)
        worst = std::max(worst,
                         channelDifference(shown.view().at(x, y),
                                           blend(colour, under.view().at(x, y), GetParam().alpha)));
    // One level of slack leaves room for rounding, as blend works in floating point and rounds
    // once at the end.
    EXPECT_LE(worst, 1) << "frame " << frame;
  }
  // One window of pixels takes 800 * 600 * 4 = 1,920,000 bytes and the limit is 2,880,000. A
  // second window kept for the veil would reach 3,840,000 and fail.
  EXPECT_LT(compositor.stillUse().bytes, 800u * 600 * 4 + 800u * 600 * 4 / 2)
      << "the backdrop's pixels, not the veil's too";
}

INSTANTIATE_TEST_SUITE_P(Fades, OneColour,
                         ::testing::Values(Fade{"Whole", 1.0}, Fade{"Half", 0.5},
                                           Fade{"Faint", 0.1}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(OneColourPicture, AnOpaqueOneHidesWhatLiesBelowAndASeeThroughOneDoesNot) {
  // mkdtemp writes the folder's final name over the X's, so this has to be a writable array and
  // not a pointer to a literal.
  char dirTemplate[] = "/tmp/golvix-colour-XXXXXX";
  ASSERT_NE(mkdtemp(dirTemplate), nullptr);
  const std::filesystem::path dir = dirTemplate;
  // The real veil in other colours: each covers the whole window.
  std::ifstream in(kArt / "main" / "veu.svg");
  const std::string veil{std::istreambuf_iterator<char>(in), {}};
  const std::string paint = R"(fill="#0E1F45" fill-opacity=".45")";
  // The text must match the file character for character. Without a match, find would give npos
  // and the replace below would throw.
  ASSERT_NE(veil.find(paint), std::string::npos);
  auto write = [&](const char* name, const char* fill) {
    std::string svg = veil;
    svg.replace(svg.find(paint), paint.size(), fill);
    // The temporary stream is closed at the end of this statement, so the whole file is written
    // before load reads it.
    std::ofstream(dir / name) << svg;
    return SvgDocument::load(dir / name);
  };
  auto red = write("red.svg", R"(fill="#FF0000")");
  auto green = write("green.svg", R"(fill="#00FF00")");
  // With opacity 0 this is still a picture of one colour, but one that adds nothing and covers
  // nothing.
  auto glass = write("glass.svg", R"(fill="#0000FF" fill-opacity="0")");
  ASSERT_TRUE(red && green && glass);

  TtfFonts fonts(std::filesystem::path(GOLVIX_DEFAULT_ASSETS) / "fonts", fontesDoJogo());
  Stage stage;
  stage.add<Art>(red, red->viewBox()).setPosition(400, 300);
  Art& top = stage.add<Art>(green, green->viewBox());
  top.setPosition(400, 300);
  stage.add<Art>(glass, glass->viewBox()).setPosition(400, 300);
  Compositor compositor(fonts);
  PixelImage out(800, 600, false);
  compositor.draw(stage, out.view(), true);
  // Glass lies above green, so green here also shows that the transparent picture left the pixel
  // alone.
  EXPECT_EQ(out.view().at(200, 200) & 0xFFFFFF, 0x00FF00u) << "the opaque one on top";
  EXPECT_EQ(compositor.stillUse().bytes, 0u) << "colours, not pixels";

  // Now only glass lies over red. If being of one colour were enough to count as a cover, red
  // would be skipped and the pixel would be wrong.
  top.setVisible(false);
  compositor.draw(stage, out.view(), true);
  EXPECT_EQ(out.view().at(200, 200) & 0xFFFFFF, 0xFF0000u)
      << "a wholly see-through one of one colour hides nothing";
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace golvix::test

// The real main menu drawn at window shapes other than the stage's 4:3: by
// default it fills the window like one picture stretched, labels and text
// fields with their shapes; kept at 4:3 it stands between bands.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>

#include "platform/display/Element.h"
#include "platform/headless/HeadlessBackend.h"
#include "platform/render/PixelImage.h"
#include "platform/render/PixelRect.h"
#include "platform/render/Rasterize.h"
#include "tests/support/TestGame.h"

namespace golvix::test {
namespace {

using namespace platform;

constexpr std::uint32_t kNavy = 0x1F3B73;

int channel(std::uint32_t px, int shift) {
  return static_cast<int>((px >> shift) & 0xFF);
}

/// The menu of a registered player, as a player reaches it.
class MenuAtWindowShape : public ::testing::Test {
 protected:
  void SetUp() override {
    game_.load("abertura");
    game_.run(
        "frames 200\nclick btStart\nframes 3\nclick txtNome\ntype Maria Eduarda\n"
        "click txtNumero\ntype 12\nclick txtEmail\ntype maria@escola.br\nclick btnAvancar\n"
        "frames 5");
    ASSERT_NE(game_.shownElement("btnAdicao"), nullptr) << "the main menu shows";
  }

  PixelImage shot(int w, int h, const std::string& name) {
    auto file = screenshotDir(tmp_) / name;
    game_.backend().setPixelSize(w, h);
    EXPECT_TRUE(game_.backend().screenshot(game_.stage(), file));
    PixelImage png = loadPng(file);
    EXPECT_EQ(png.width(), w);
    EXPECT_EQ(png.height(), h);
    return png;
  }

  /// Where a shown element lies in a w × h window that the stage fills.
  PixelRect box(const std::string& name, double sx, double sy, double ox = 0, double oy = 0) {
    Element* e = game_.shownElement(name);
    EXPECT_NE(e, nullptr) << name;
    if (!e) return {};
    Rect r = e->worldBounds();
    int x0 = static_cast<int>(std::floor(ox + r.x * sx)),
        y0 = static_cast<int>(std::floor(oy + r.y * sy));
    return {x0, y0, static_cast<int>(std::ceil(ox + r.right() * sx)) - x0,
            static_cast<int>(std::ceil(oy + r.bottom() * sy)) - y0};
  }

  /// Share of the pixels in `r` of `a` and `b` that differ clearly in any channel.
  static double differing(const PixelView& a, const PixelView& b, const PixelRect& r) {
    long n = 0, off = 0;
    for (int y = r.y; y < r.bottom(); ++y)
      for (int x = r.x; x < r.right(); ++x, ++n) {
        std::uint32_t p = a.at(x, y), q = b.at(x, y);
        for (int s : {0, 8, 16})
          if (std::abs(channel(p, s) - channel(q, s)) > 48) {
            ++off;
            break;
          }
      }
    return n ? static_cast<double>(off) / n : 1.0;
  }

  /// Columns holding letters: dark ones on a light plate, or light ones on a
  /// dark plate, in the middle half of the plate's height.
  struct Span {
    int left = 1 << 30, right = -1;
    bool found() const { return right >= 0; }
  };
  static Span inkSpan(const PixelView& v, const PixelRect& plate, bool dark) {
    Span s;
    for (int y = plate.y + plate.h / 4; y < plate.bottom() - plate.h / 4; ++y)
      for (int x = plate.x; x < plate.right(); ++x) {
        std::uint32_t p = v.at(x, y);
        int sum = channel(p, 16) + channel(p, 8) + channel(p, 0);
        if (dark ? sum < 3 * 90 : sum > 3 * 220) {
          s.left = std::min(s.left, x);
          s.right = std::max(s.right, x);
        }
      }
    return s;
  }

  TempDir tmp_;
  TestGame game_;
};

TEST_F(MenuAtWindowShape, StretchedToAWideWindowTheLabelsStayInTheirButtons) {
  PixelImage stage = shot(800, 600, "menu-800x600.png");
  PixelImage wide = shot(1280, 720, "menu-1280x720.png");
  ASSERT_TRUE(stage && wide);
  const double sx = 1280 / 800.0, sy = 720 / 600.0;

  // Text on a plate: the question's banner (art) and the welcome (a text
  // field). Its letters are centred on the plate, none reaches past the plate's
  // rounded ends, and they span what they span at 800×600, times sx.
  struct Label {
    const char* element;
    bool darkInk;
    double endRadius;  ///< stage units at each end where no letter may go
  };
  for (const Label& l : {Label{"placaEscolha", true, 18}, Label{"textoBemVindo", false, 0}}) {
    PixelRect plate = box(l.element, sx, sy);
    Span ink = inkSpan(wide.view(), plate, l.darkInk);
    Span inkAt4x3 = inkSpan(stage.view(), box(l.element, 1, 1), l.darkInk);
    ASSERT_TRUE(ink.found() && inkAt4x3.found()) << l.element;
    EXPECT_GE(ink.left, plate.x + l.endRadius * sx) << l.element;
    EXPECT_LE(ink.right, plate.right() - l.endRadius * sx) << l.element;
    EXPECT_NEAR((ink.left + ink.right) / 2.0, plate.x + plate.w / 2.0, 3 * sx)
        << l.element << ": ink from " << ink.left << " to " << ink.right << " in " << plate.x << "+"
        << plate.w;
    EXPECT_NEAR(ink.right - ink.left, (inkAt4x3.right - inkAt4x3.left) * sx, 3 * sx) << l.element;
  }

  // Every button with its label: squeezed back to the stage's shape, the wide
  // picture is the 800×600 one. (Text drawn at another pixel size differs at
  // its edges by itself, by up to 5 % of a tight box even at an even scale.)
  PixelImage back = stretchImage(wide, 800, 600);
  for (const char* name : {"btnAdicao", "btnSubtracao", "btnMultiplicacao", "btnDivisao",
                           "btnTrocarUsuario", "score", "ranking", "placaEscolha"})
    EXPECT_LT(differing(back.view(), stage.view(), box(name, 1, 1)), 0.02) << name;
  EXPECT_LT(differing(back.view(), stage.view(), box("textoBemVindo", 1, 1)), 0.05);
}

TEST_F(MenuAtWindowShape, KeptAtFourByThreeItStandsBetweenBands) {
  PixelImage stage = shot(800, 600, "menu-800x600.png");
  game_.backend().setKeepAspect(true, kNavy);
  struct Case {
    int w, h;
    PixelRect content;
  };
  for (const Case& c : {Case{1280, 720, {160, 0, 960, 720}}, Case{800, 900, {0, 150, 800, 600}}}) {
    std::string name = "menu-kept-" + std::to_string(c.w) + "x" + std::to_string(c.h) + ".png";
    PixelImage png = shot(c.w, c.h, name);
    ASSERT_TRUE(png);
    PixelView v = png.view();
    long band = 0, navy = 0;
    for (int y = 0; y < c.h; ++y)
      for (int x = 0; x < c.w; ++x) {
        bool inside =
            x >= c.content.x && x < c.content.right() && y >= c.content.y && y < c.content.bottom();
        if (inside) continue;
        ++band;
        navy += (v.at(x, y) & 0xFFFFFF) == kNavy;
      }
    EXPECT_GT(band, 0) << name;
    EXPECT_EQ(navy, band) << name << ": every pixel outside the stage is the band's colour";
    // Inside, the stage at one even scale: the same picture as at 800×600.
    double s = c.content.w / 800.0;
    PixelImage content(c.content.w, c.content.h, false);
    for (int y = 0; y < c.content.h; ++y)
      for (int x = 0; x < c.content.w; ++x)
        reinterpret_cast<std::uint32_t*>(reinterpret_cast<unsigned char*>(content.view().pixels) +
                                         static_cast<long>(y) * content.view().stride)[x] =
            v.at(c.content.x + x, c.content.y + y);
    PixelImage back = s == 1 ? std::move(content) : stretchImage(content, 800, 600);
    EXPECT_LT(differing(back.view(), stage.view(), {0, 0, 800, 600}), 0.02) << name;
  }
}

}  // namespace
}  // namespace golvix::test

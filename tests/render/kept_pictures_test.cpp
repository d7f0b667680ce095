// Pictures drawn from the vectors are kept on disk: a later run reads them
// back instead of drawing them, shows the same pixels, and loads no drawing
// library at all when everything it shows is kept. The files stay within
// their budget, and a folder that takes nothing costs only the drawing.

#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "game/Fontes.h"
#include "platform/display/Art.h"
#include "platform/display/Shape.h"
#include "platform/display/Stage.h"
#include "platform/render/Compositor.h"
#include "platform/render/KeptPictures.h"
#include "platform/render/PixelImage.h"
#include "platform/render/Rasterize.h"
#include "platform/render/SvgDocument.h"
#include "platform/sdl/TtfFonts.h"
#include "tests/support/TestGame.h"

namespace golvix::test {
namespace {

using namespace platform;
namespace fs = std::filesystem;

const fs::path kAssets = GOLVIX_DEFAULT_ASSETS;
constexpr std::size_t kBudget = 64u << 20;

RasterPtr filled(int w, int h, std::uint32_t argb) {
  PixelImage p(w, h, true);
  PixelView v = p.view();
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      reinterpret_cast<std::uint32_t*>(reinterpret_cast<unsigned char*>(v.pixels) +
                                       static_cast<long>(y) * v.stride)[x] = argb ^ (x * 31 + y);
  return std::make_shared<Raster>(std::move(p), -2, 5);
}

std::set<std::string> filesIn(const fs::path& dir) {
  std::set<std::string> names;
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(dir, ec)) names.insert(e.path().filename());
  return names;
}

TEST(KeptPictures, ALaterRunFindsWhatWasKeptUnderItsOwnStampOnly) {
  TempDir dir;
  auto veil = std::make_shared<Raster>(PixelImage{}, 0, 0);
  veil->colour = 0x73000000u;
  veil->colourWidth = 1920;
  veil->colourHeight = 1080;
  veil->opaque = false;
  {
    KeptPictures kept(dir.path(), "stamp 1", kBudget);
    kept.keep("svg:ball|1,0,0,1", filled(30, 20, 0xFF00AA00u));
    kept.keep("svg:veil|2.4,0,0,1.8", veil);
    kept.keep("svg:nothing", nullptr);  // a picture that could not be drawn
    kept.flush();
    EXPECT_EQ(kept.use().written, 2u);
    // Handed over as the run ends: still written.
    kept.keep("svg:last|1,0,0,1", filled(8, 8, 0xFF0000FFu));
  }
  KeptPictures later(dir.path(), "stamp 1", kBudget);
  RasterPtr ball = later.find("svg:ball|1,0,0,1");
  ASSERT_TRUE(ball);
  EXPECT_EQ(ball->offsetX, -2);
  EXPECT_EQ(ball->offsetY, 5);
  EXPECT_TRUE(samePixels(ball->pixels.view(), filled(30, 20, 0xFF00AA00u)->pixels.view()));
  RasterPtr colour = later.find("svg:veil|2.4,0,0,1.8");
  ASSERT_TRUE(colour && colour->colour);
  EXPECT_EQ(*colour->colour, 0x73000000u);
  EXPECT_EQ(colour->width(), 1920);
  EXPECT_EQ(colour->height(), 1080);
  EXPECT_TRUE(later.find("svg:last|1,0,0,1")) << "what was waiting as the run ended is lost";
  EXPECT_FALSE(later.find("svg:ball|2,0,0,2"));
  EXPECT_FALSE(later.find("svg:nothing"));

  // Another build, font or drawing library: nothing it finds was drawn by it.
  KeptPictures other(dir.path(), "stamp 2", kBudget);
  EXPECT_FALSE(other.find("svg:ball|1,0,0,1"));
}

TEST(KeptPictures, FilesPastTheBudgetGoLeastRecentlyUsedFirst) {
  TempDir dir;
  // Keeps one picture in a run of its own, and gives the file it was kept in.
  auto keepOne = [&dir](std::size_t budget, const char* key) {
    std::set<std::string> before = filesIn(dir.path());
    KeptPictures k(dir.path(), "s", budget);
    k.keep(key, filled(100, 100, 0xFF000000u));
    k.flush();
    std::set<std::string> after = filesIn(dir.path());
    for (const auto& n : before) after.erase(n);
    return after.size() == 1 ? dir.path() / *after.begin() : fs::path();
  };
  const fs::path b = keepOne(kBudget, "b"), c = keepOne(kBudget, "c"), a = keepOne(kBudget, "a");
  ASSERT_FALSE(a.empty() || b.empty() || c.empty());
  const std::uintmax_t one = fs::file_size(a);
  // Used long ago: b first, then c, then a.
  const auto now = fs::file_time_type::clock::now();
  fs::last_write_time(b, now - std::chrono::hours(5));
  fs::last_write_time(c, now - std::chrono::hours(4));
  fs::last_write_time(a, now - std::chrono::hours(3));
  {
    KeptPictures k(dir.path(), "s", kBudget);
    ASSERT_TRUE(k.find("a"));
  }
  EXPECT_GT(fs::last_write_time(a), now - std::chrono::hours(1))
      << "finding a picture does not count as using it";
  EXPECT_LT(fs::last_write_time(b), now - std::chrono::hours(1));
  fs::last_write_time(a, now - std::chrono::hours(1));

  // Room for three and a half: a fourth brings them down to three quarters of
  // that, the two used longest ago going.
  const fs::path d = keepOne(one * 7 / 2, "d");
  EXPECT_EQ(filesIn(dir.path()), (std::set<std::string>{a.filename(), d.filename()}));
  // A budget already passed is brought down as the next run starts.
  {
    KeptPictures k(dir.path(), "s", one * 3 / 2);
    k.flush();
    EXPECT_EQ(k.use().diskBytes, one);
  }
  EXPECT_EQ(filesIn(dir.path()), std::set<std::string>{d.filename()});
}

TEST(KeptPictures, AFolderThatTakesNothingOnlyCostsTheDrawing) {
  TempDir dir;
  std::ofstream(dir.path() / "pictures") << "a file where the folder should be";
  KeptPictures kept(dir.path() / "pictures", "s", kBudget);
  for (int i = 0; i < 6; ++i) {
    kept.keep("k" + std::to_string(i), filled(8, 8, 0xFF000000u));
    kept.flush();
  }
  EXPECT_EQ(kept.use().written, 0u);
  EXPECT_EQ(kept.use().failed, 3u) << "it goes on trying after the folder refused three";
  EXPECT_FALSE(kept.find("k0"));
}

/// A stage of a backdrop, a ball that turns, and a panel with rounded corners.
struct Scene {
  Scene() {
    backdrop = SvgDocument::load(kAssets / "art/fase/fundo.svg");
    ball = SvgDocument::load(kAssets / "art/fase/bola.svg");
    stage.add<Art>(backdrop, backdrop->viewBox());
    stage.add<Shape>(160, 90, 0x2A9D4B, 1.0, 14).setPosition(420, 300);
    turning = &stage.add<Art>(ball, ball->viewBox());
    turning->setPosition(300, 400);
  }
  /// Draws `frames` frames, the ball turning and growing at each, and how many
  /// pictures they drew from the vectors; `shown` gets every frame's pixels.
  int play(Compositor& c, int frames, std::vector<std::uint32_t>* shown) {
    PixelImage target(800, 600, false);
    int drawn = 0;
    for (int i = 0; i < frames; ++i) {
      turning->setRotation(i * 17.0);
      turning->setScale(1.0 + i * 0.1);
      drawn += c.draw(stage, target.view(), i == 0).rasterised;
      PixelView v = target.view();
      for (int y = 0; y < 600; y += 3)
        for (int x = 0; x < 800; x += 3) shown->push_back(v.at(x, y));
    }
    return drawn;
  }
  std::shared_ptr<const SvgDocument> backdrop, ball;
  Stage stage;
  Art* turning = nullptr;
};

TEST(KeptPictures, ALaterRunShowsTheSamePixelsWithoutDrawing) {
  TempDir dir;
  TtfFonts fonts(kAssets / "fonts", fontesDoJogo());
  std::vector<std::uint32_t> first, later;
  {
    KeptPictures kept(dir.path(), drawnByStamp(kAssets / "fonts"), kBudget);
    Compositor c(fonts);
    c.setKept(&kept);
    Scene scene;
    EXPECT_GE(scene.play(c, 6, &first), 3);
    kept.flush();
  }
  KeptPictures kept(dir.path(), drawnByStamp(kAssets / "fonts"), kBudget);
  Compositor c(fonts);
  c.setKept(&kept);
  Scene scene;
  EXPECT_EQ(scene.play(c, 6, &later), 0) << "a kept picture was drawn again";
  EXPECT_TRUE(first == later) << "a kept picture shows otherwise than drawn";
  EXPECT_GE(kept.use().found, 3u);
}

TEST(KeptPictures, AStartWhosePicturesAreAllKeptLoadsNoDrawingLibrary) {
  // Each test runs in a process of its own under ctest; run alone, another
  // test may have loaded the libraries first.
  if (drawingLibraryOpen()) GTEST_SKIP() << "an earlier test in this process loaded them";
  GTEST_FLAG_SET(death_test_style, "fast");
  TempDir dir;
  auto run = [&dir](bool expectDrawing) {
    TtfFonts fonts(kAssets / "fonts", fontesDoJogo());
    KeptPictures kept(dir.path(), drawnByStamp(kAssets / "fonts"), kBudget);
    Compositor c(fonts);
    c.setKept(&kept);
    Scene scene;
    std::vector<std::uint32_t> shown;
    int drawn = scene.play(c, 4, &shown);
    kept.flush();
    if ((drawn > 0) != expectDrawing) _exit(2);
    _exit(drawingLibraryOpen() ? 1 : 0);
  };
  // The first start draws, in a process of its own: this one stays clean.
  EXPECT_EXIT(run(true), ::testing::ExitedWithCode(1), "");
  EXPECT_FALSE(filesIn(dir.path()).empty());
  EXPECT_EXIT(run(false), ::testing::ExitedWithCode(0), "");
}

TEST(StatedViewBox, IsReadFromTheRootsStartTagOrNotAtAll) {
  struct Case {
    const char* text;
    std::optional<Rect> box;
  };
  const std::vector<Case> cases = {
      {R"(<svg version="1.1" viewBox="-24 -24 48 48"><circle r="2"/></svg>)",
       Rect{-24, -24, 48, 48}},
      {"<?xml version=\"1.0\"?>\n<!-- a > in a comment -->\n<!DOCTYPE svg>\n"
       "<svg\n  width='10' viewBox = '0,0, 800.5 600' >",
       Rect{0, 0, 800.5, 600}},
      {R"(<svg data-x="a > b" viewBox="1 2 3 4">)", Rect{1, 2, 3, 4}},
      {R"(<svg width="48" height="48"><rect/></svg>)", std::nullopt},
      {R"(<svg viewBox="0 0 48"/>)", std::nullopt},
      {R"(<svg viewBox="0 0 0 48"/>)", std::nullopt},
      {R"(<svg viewBox="0 0 48 48 5"/>)", std::nullopt},
      {R"(<svg viewBox="0 0 1e999 48"/>)", std::nullopt},
      {R"(<svg viewBox="0 0 48 48)", std::nullopt},
      {R"(<svgx viewBox="0 0 48 48"/>)", std::nullopt},
      {R"(<g><svg viewBox="0 0 48 48"/></g>)", std::nullopt},
      {"", std::nullopt},
      {"<!-- never closed", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    auto box = statedViewBox(c.text);
    ASSERT_EQ(box.has_value(), c.box.has_value());
    if (box) {
      EXPECT_EQ(box->x, c.box->x);
      EXPECT_EQ(box->y, c.box->y);
      EXPECT_EQ(box->w, c.box->w);
      EXPECT_EQ(box->h, c.box->h);
    }
  }
}

TEST(StatedViewBox, EveryPictureOfTheGameStatesOne) {
  // Then no start parses a picture only to learn its size.
  int pictures = 0;
  for (const auto& e : fs::recursive_directory_iterator(kAssets / "art")) {
    if (e.path().extension() != ".svg") continue;
    ++pictures;
    std::ifstream in(e.path(), std::ios::binary);
    std::string text(std::istreambuf_iterator<char>(in), {});
    EXPECT_TRUE(statedViewBox(text)) << e.path();
  }
  EXPECT_GT(pictures, 100);
}

}  // namespace
}  // namespace golvix::test

// The first screen drawn while the window opens is kept on disk with the other
// pictures, and the next start reads it back instead of drawing it: the same
// frame either way, and never a picture that no longer matches its file, its
// size or the program. The first frame itself is kept too, beside them, for
// the next start to show at once.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "game/Fontes.h"
#include "platform/app/Prewarm.h"
#include "platform/render/Compositor.h"
#include "platform/render/KeptPictures.h"
#include "platform/render/PixelImage.h"
#include "platform/sdl/TtfFonts.h"
#include "tests/support/AssetCopy.h"
#include "tests/support/TestGame.h"

namespace golvix::test {
namespace {

using namespace platform;
namespace fs = std::filesystem;

/// As the program lays out its cache: the first frame in one folder, the
/// pictures in another.
fs::path frameDir(const fs::path& kept) {
  return kept.empty() ? kept : kept / "first-screen";
}
fs::path picturesDir(const fs::path& kept) {
  return kept / "pictures";
}

/// Each kept picture by name, with the inode it has now: writing a file again
/// gives it a new one.
std::map<std::string, ino_t> keptFiles(const fs::path& kept) {
  std::map<std::string, ino_t> files;
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(picturesDir(kept), ec)) {
    struct stat st {};
    ::stat(e.path().c_str(), &st);
    files[e.path().filename().string()] = st.st_ino;
  }
  return files;
}

/// The largest kept picture: the backdrop.
fs::path largest(const fs::path& kept) {
  fs::path best;
  std::uintmax_t size = 0;
  for (const auto& e : fs::directory_iterator(picturesDir(kept)))
    if (e.file_size() > size) size = e.file_size(), best = e.path();
  return best;
}

/// A start of the game up to its first frame, as the program does it: the
/// first screen read and drawn aside, handed over, then shown.
std::vector<std::uint32_t> firstFrame(const fs::path& assets, const fs::path& kept, int w = 800,
                                      int h = 600) {
  TtfFonts fonts(assets / "fonts", fontesDoJogo());
  Compositor compositor(fonts);
  TestGameOptions options;
  options.assets = assets;
  TestGame game(std::move(options));
  std::optional<KeptPictures> pictures;
  if (!kept.empty())
    pictures.emplace(picturesDir(kept), drawnByStamp(assets / "fonts"), 256u << 20);
  Prewarm prewarm(assets, "abertura", w, h, false, frameDir(kept), pictures ? &*pictures : nullptr);
  prewarm.drawAll();
  prewarm.deliver(game.rt().loader(), &compositor, w, h);
  if (pictures) pictures->flush();
  game.load("abertura");
  PixelImage target(w, h, false);
  compositor.draw(game.stage(), target.view(), true);
  std::vector<std::uint32_t> pixels;
  PixelView v = target.view();
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) pixels.push_back(v.at(x, y));
  return pixels;
}

const fs::path kAssets = GOLVIX_DEFAULT_ASSETS;

/// Changes a file's bytes in place.
void rewrite(const fs::path& f, const std::function<void(std::string&)>& edit) {
  std::string s;
  {
    std::ifstream in(f, std::ios::binary);
    s.assign(std::istreambuf_iterator<char>(in), {});
  }
  edit(s);
  std::ofstream(f, std::ios::binary | std::ios::trunc) << s;
}

TEST(Prewarm, TheNextStartReadsWhatWasKeptAndShowsTheSameFrame) {
  TempDir dir;
  fs::path kept = dir.path() / "kept";
  auto drawn = firstFrame(kAssets, kept);
  auto files = keptFiles(kept);
  ASSERT_GE(files.size(), 5u);
  for (const auto& [name, inode] : files) EXPECT_EQ(fs::path(name).extension(), ".raster");
  // The backdrop, a whole window of it, packed well below its pixels' size.
  EXPECT_GT(fs::file_size(largest(kept)), 20000u);
  EXPECT_LT(fs::file_size(largest(kept)), 800u * 600 * 4 / 4);

  auto read = firstFrame(kAssets, kept);
  EXPECT_EQ(keptFiles(kept), files) << "a picture was drawn and kept again";
  EXPECT_TRUE(read == drawn) << "the kept pictures show otherwise than drawn ones";
  EXPECT_TRUE(firstFrame(kAssets, {}) == drawn) << "keeping pictures changed the frame";
}

TEST(Prewarm, WhatNoLongerMatchesIsDrawnAgain) {
  struct Case {
    const char* what;
    /// Changes the kept folder or the installation between two starts.
    std::function<void(const fs::path& kept, const fs::path& assets)> change;
    bool frameChanges;
  };
  const std::vector<Case> cases = {
      {"a kept file cut short",
       [](const fs::path& kept, const fs::path&) {
         rewrite(largest(kept), [](std::string& s) { s.resize(s.size() / 2); });
       },
       false},
      {"a kept pixel damaged",
       [](const fs::path& kept, const fs::path&) {
         rewrite(largest(kept), [](std::string& s) { s[s.size() / 2] ^= 0x40; });
       },
       false},
      {"the backdrop's file changed",
       [](const fs::path&, const fs::path& assets) {
         std::ifstream in(kAssets / "art/abertura/fundo.svg", std::ios::binary);
         std::string svg(std::istreambuf_iterator<char>(in), {});
         auto at = svg.find("#7EC8F0");
         ASSERT_NE(at, std::string::npos);
         svg.replace(at, 7, "#FF00FF");
         // The copy's own file (see below), never the installation's.
         fs::path file = assets / "art/abertura/fundo.svg";
         ASSERT_FALSE(fs::is_symlink(file));
         ASSERT_FALSE(fs::is_symlink(file.parent_path()));
         std::ofstream(file, std::ios::binary | std::ios::trunc) << svg;
       },
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    fs::path kept = dir.path() / "kept";
    // The backdrop a file of the copy's own, in a folder of its own, so that
    // changing it leaves the installation alone.
    AssetCopy assets;
    {
      std::ifstream in(kAssets / "art/abertura/fundo.svg", std::ios::binary);
      assets.replace("art/abertura/fundo.svg", std::string(std::istreambuf_iterator<char>(in), {}));
    }
    auto before = firstFrame(assets.path(), kept);
    fs::path backdrop = largest(kept);
    auto files = keptFiles(kept);
    c.change(kept, assets.path());
    auto after = firstFrame(assets.path(), kept);
    // A damaged file is written again in its place; a changed picture's old
    // one stays until the disk's budget lets it go.
    EXPECT_TRUE(fs::exists(backdrop));
    EXPECT_NE(keptFiles(kept), files) << "the backdrop was not drawn and kept again";
    EXPECT_EQ(keptFiles(kept).size(), files.size() + (c.frameChanges ? 1 : 0));
    EXPECT_EQ(after != before, c.frameChanges);
    // And what was kept again serves the start after.
    auto again = keptFiles(kept);
    EXPECT_TRUE(firstFrame(assets.path(), kept) == after);
    EXPECT_EQ(keptFiles(kept), again);
  }
}

TEST(Prewarm, EachSizesPicturesStayAndLeftoversGo) {
  TempDir dir;
  fs::path kept = dir.path() / "kept";
  firstFrame(kAssets, kept, 800, 600);
  auto small = keptFiles(kept);
  // What a start that stopped halfway left, long ago and just now, and a
  // picture an older build kept beside the frame.
  for (const fs::path& d : {picturesDir(kept), frameDir(kept)}) {
    fs::create_directories(d);
    std::ofstream(d / "fedcba9876543210.raster.4242.part") << "old";
    fs::last_write_time(d / "fedcba9876543210.raster.4242.part",
                        fs::file_time_type::clock::now() - std::chrono::hours(2));
    std::ofstream(d / "aaaaaaaaaaaaaaaa.raster.4343.part") << "being written";
  }
  std::ofstream(frameDir(kept) / "0123456789abcdef.raster") << "old";

  firstFrame(kAssets, kept, 1024, 768);
  auto both = keptFiles(kept);
  for (const auto& [name, inode] : small) EXPECT_TRUE(both.count(name)) << name;
  EXPECT_GT(both.size(), small.size() + 1) << "the larger size's pictures are kept too";
  EXPECT_FALSE(both.count("fedcba9876543210.raster.4242.part"));
  EXPECT_TRUE(both.count("aaaaaaaaaaaaaaaa.raster.4343.part"));
  std::map<std::string, ino_t> beside;
  for (const auto& e : fs::directory_iterator(frameDir(kept))) beside[e.path().filename()] = 0;
  EXPECT_FALSE(beside.count("0123456789abcdef.raster"));
  EXPECT_FALSE(beside.count("fedcba9876543210.raster.4242.part"));
  EXPECT_TRUE(beside.count("aaaaaaaaaaaaaaaa.raster.4343.part"));
}

/// The frame a start finds kept by the last one, before it reads anything else.
KeptFrame foundAtStart(const fs::path& assets, const fs::path& kept, int w = 800, int h = 600,
                       bool keepAspect = false) {
  Prewarm prewarm(assets, "abertura", w, h, keepAspect, frameDir(kept));
  return prewarm.keptFrame();
}

PixelView viewOf(std::vector<std::uint32_t>& pixels, int w, int h) {
  return PixelView{pixels.data(), w, h, w * 4};
}

TEST(Prewarm, TheNextStartFindsTheFirstFrameThisOneShowed) {
  TempDir dir;
  fs::path kept = dir.path() / "kept";
  KeptFrame first = foundAtStart(kAssets, kept);
  EXPECT_FALSE(first.kept) << "a frame found before any start kept one";
  auto drawn = firstFrame(kAssets, kept);
  PixelView shown = viewOf(drawn, 800, 600);
  EXPECT_FALSE(first.matches(shown));
  ASSERT_TRUE(first.keep(shown));

  KeptFrame next = foundAtStart(kAssets, kept);
  ASSERT_TRUE(next.kept);
  EXPECT_TRUE(next.matches(shown));
  PixelView found = next.kept->pixels.view();
  bool same = found.width == 800 && found.height == 600;
  for (int y = 0; same && y < 600; ++y)
    for (int x = 0; same && x < 800; ++x) same = found.at(x, y) == shown.at(x, y);
  EXPECT_TRUE(same) << "the frame found is not the one kept";

  // A first frame that shows otherwise no longer matches, and replaces it.
  drawn[800 * 300 + 400] ^= 0x00FF00;
  EXPECT_FALSE(next.matches(shown));
  ASSERT_TRUE(next.keep(shown));
  EXPECT_TRUE(foundAtStart(kAssets, kept).matches(shown));
}

TEST(Prewarm, AStartShowingTheKeptFrameHandsOverTheWholeFirstScreen) {
  TempDir dir;
  fs::path kept = dir.path() / "kept";
  auto drawn = firstFrame(kAssets, kept);
  ASSERT_TRUE(foundAtStart(kAssets, kept).keep(viewOf(drawn, 800, 600)));
  auto files = keptFiles(kept);

  // As the program does it: the window shows the frame, then the first screen
  // is handed over at once. The threads read what was kept only from then on,
  // and the hand-over waits for them rather than leave pictures to be drawn.
  TtfFonts fonts(kAssets / "fonts", fontesDoJogo());
  Compositor compositor(fonts);
  TestGameOptions options;
  options.assets = kAssets;
  TestGame game(std::move(options));
  KeptPictures pictures(picturesDir(kept), drawnByStamp(kAssets / "fonts"), 256u << 20);
  Prewarm prewarm(kAssets, "abertura", 800, 600, false, frameDir(kept), &pictures);
  ASSERT_TRUE(prewarm.keptFrame().kept);
  prewarm.windowReady(true);
  prewarm.deliver(game.rt().loader(), &compositor, 800, 600);
  game.load("abertura");
  PixelImage target(800, 600, false);
  Compositor::Frame frame = compositor.draw(game.stage(), target.view(), true);
  EXPECT_LE(frame.rasterised, 1) << "the first screen's pictures were left to be drawn";
  EXPECT_TRUE(samePixels(target.view(), viewOf(drawn, 800, 600)));
  EXPECT_EQ(keptFiles(kept), files);
}

TEST(Prewarm, AKeptFrameThatNoLongerFitsIsNotFound) {
  struct Case {
    const char* what;
    std::function<void(const fs::path& frame)> change;
    int w, h;
    bool keepAspect;
    bool moduleChanged;
  };
  const std::vector<Case> cases = {
      {"another window size", nullptr, 1024, 768, false, false},
      {"the stage kept at its shape", nullptr, 800, 600, true, false},
      {"the first screen's module file changed", nullptr, 800, 600, false, true},
      {"the file cut short",
       [](const fs::path& f) { rewrite(f, [](std::string& s) { s.resize(s.size() - 100); }); }, 800,
       600, false, false},
      {"a pixel damaged",
       [](const fs::path& f) { rewrite(f, [](std::string& s) { s[s.size() - 100] ^= 0x10; }); },
       800, 600, false, false},
  };
  std::ifstream in(kAssets / "abertura.json", std::ios::binary);
  const std::string module(std::istreambuf_iterator<char>(in), {});
  std::vector<std::uint32_t> pixels(800 * 600, 0xFF2A9D4Bu);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    fs::path kept = dir.path() / "kept";
    AssetCopy assets;
    assets.replace("abertura.json", module);
    KeptFrame first = foundAtStart(assets.path(), kept);
    ASSERT_TRUE(first.keep(viewOf(pixels, 800, 600)));
    ASSERT_TRUE(foundAtStart(assets.path(), kept).kept) << "the frame kept is not found as it is";
    if (c.change) c.change(first.file);
    if (c.moduleChanged) {
      fs::path file = assets.path() / "abertura.json";
      ASSERT_FALSE(fs::is_symlink(file));
      std::ofstream(file, std::ios::binary | std::ios::trunc) << module << "\n";
    }
    EXPECT_FALSE(foundAtStart(assets.path(), kept, c.w, c.h, c.keepAspect).kept);
  }
}

TEST(Prewarm, NothingIsKeptWithoutAFolderOrAWindow) {
  std::vector<std::uint32_t> pixels(64 * 48, 0);
  for (KeptFrame f : {foundAtStart(kAssets, {}), foundAtStart(kAssets, "/nonexistent", 0, 0)}) {
    EXPECT_FALSE(f.kept);
    EXPECT_FALSE(f.keep(viewOf(pixels, 64, 48)));
  }
}

TEST(Prewarm, AStartThatCannotKeepStillShowsItsFrame) {
  TempDir dir;
  std::ofstream(dir.path() / "kept") << "a file where the folder should be";
  EXPECT_TRUE(firstFrame(kAssets, dir.path() / "kept") == firstFrame(kAssets, {}));
  auto drawn = firstFrame(kAssets, {});
  EXPECT_FALSE(foundAtStart(kAssets, dir.path() / "kept").keep(viewOf(drawn, 800, 600)));
}

}  // namespace
}  // namespace golvix::test

// Pictures kept on disk: what is written reads back the same, and a file that
// is not whole, or not of the key asked for, reads as nothing.

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "platform/render/RasterFile.h"
#include "tests/support/TestGame.h"

namespace golvix::test {
namespace {

using namespace platform;
namespace fs = std::filesystem;

// Writes small pictures with computed pixels to a temporary folder and reads them back by key,
// comparing pixels, offsets and flags. The refusal cases start from the bytes of one good file,
// spoil a copy in a single way and expect the read to give nothing. Failed writes are judged by
// their result and by counting what remains in the folder.
std::shared_ptr<Raster> sample(int w, int h, bool alpha) {
  PixelImage p(w, h, alpha);
  PixelView v = p.view();
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      reinterpret_cast<std::uint32_t*>(reinterpret_cast<unsigned char*>(v.pixels) +
                                       static_cast<long>(y) * v.stride)[x] =
          0xFF000000u | static_cast<std::uint32_t>(x * 7919 + y * 104729);
  auto r = std::make_shared<Raster>(std::move(p), -3, 17);
  r->opaque = !alpha;
  return r;
}

// Sizes are compared first, so the loop never reads past the smaller picture. Offsets and flags
// are not looked at here, and the caller checks them itself.
bool samePixels(const Raster& a, const Raster& b) {
  PixelView u = a.pixels.view(), v = b.pixels.view();
  if (u.width != v.width || u.height != v.height) return false;
  for (int y = 0; y < u.height; ++y)
    for (int x = 0; x < u.width; ++x)
      if (u.at(x, y) != v.at(x, y)) return false;
  return true;
}

std::string bytesOf(const fs::path& f) {
  std::ifstream in(f, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// Truncating matters because the damage cases reuse one path: a shorter case must not keep the
// tail of a longer one.
void putBytes(const fs::path& f, const std::string& s) {
  std::ofstream(f, std::ios::binary | std::ios::trunc) << s;
}

TEST(RasterFile, ReadsBackWhatWasWritten) {
  TempDir dir;
  for (bool alpha : {false, true}) {
    // An odd width: rows are padded in memory but not on disk.
    auto r = sample(37, 11, alpha);
    fs::path f = dir.path() / (alpha ? "a.raster" : "o.raster");
    ASSERT_TRUE(writeRasterFile(f, "svg:fundo.svg|1,0,0,1", *r));
    RasterPtr back = readRasterFile(f, "svg:fundo.svg|1,0,0,1");
    ASSERT_TRUE(back);
    EXPECT_TRUE(samePixels(*r, *back));
    EXPECT_EQ(back->pixels.hasAlpha(), alpha);
    // The sample's pixels all have a solid alpha byte, yet its flag is false when it has an alpha
    // channel. The flag therefore has to come from the file and cannot be worked out again from
    // the pixels.
    EXPECT_EQ(back->opaque, !alpha);
    EXPECT_EQ(back->offsetX, -3);
    EXPECT_EQ(back->offsetY, 17);
  }
  // Nothing is left aside.
  int files = 0;
  // One file per pass makes two, so a temporary file left by the writer would raise the count.
  for ([[maybe_unused]] const auto& e : fs::directory_iterator(dir.path())) ++files;
  EXPECT_EQ(files, 2);
}

TEST(RasterFile, AFileNotWholeOrOfAnotherKeyReadsAsNothing) {
  struct Case {
    const char* what;
    std::function<void(std::string&)> damage;
    // The key asked for when reading. The good file is written under k1, and only the first case
    // asks for another, with the bytes left intact.
    std::string key = "k1";
  };
  const std::vector<Case> cases = {
      {"of another key", [](std::string&) {}, "k2"},
      {"empty", [](std::string& s) { s.clear(); }},
      {"cut short", [](std::string& s) { s.resize(s.size() / 2); }},
      {"one byte more", [](std::string& s) { s += 'x'; }},
      {"a pixel changed", [](std::string& s) { s[s.size() - 5] ^= 0x10; }},
      {"another kind of file", [](std::string& s) { s[0] = 'P'; }},
      {"the key changed", [](std::string& s) { s[48] ^= 1; }},
      {"a width beyond any window",
       [](std::string& s) {
         // Read low byte first, these four bytes make 0x7F000000, a width of 2,130,706,432.
         s[12] = 0;
         s[13] = 0;
         s[14] = 0;
         s[15] = 0x7F;
       }},
  };
  TempDir dir;
  fs::path good = dir.path() / "good.raster";
  // Asserted because a good file that was never written would leave empty bytes, and the cases
  // would then no longer test their own damage.
  ASSERT_TRUE(writeRasterFile(good, "k1", *sample(9, 5, true)));
  const std::string bytes = bytesOf(good);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string b = bytes;
    c.damage(b);
    fs::path f = dir.path() / "damaged.raster";
    putBytes(f, b);
    EXPECT_FALSE(readRasterFile(f, c.key));
  }
  EXPECT_FALSE(readRasterFile(dir.path() / "missing.raster", "k1"));
}

TEST(RasterFile, AFileThatCannotBeWrittenLeavesNothing) {
  TempDir dir;
  // A file where its folder should be.
  putBytes(dir.path() / "folder", "");
  // The parent is a regular file, so nothing can be created beneath it.
  EXPECT_FALSE(writeRasterFile(dir.path() / "folder" / "x.raster", "k", *sample(4, 4, false)));
  // Here the folder accepts files, but a default Raster has no pixels to write, so the refusal
  // comes from the picture.
  EXPECT_FALSE(writeRasterFile(dir.path() / "empty.raster", "k", Raster{}));
  int files = 0;
  for ([[maybe_unused]] const auto& e : fs::directory_iterator(dir.path())) ++files;
  // The one entry is the file named folder, put there by the test itself.
  EXPECT_EQ(files, 1);
}

}  // namespace
}  // namespace golvix::test

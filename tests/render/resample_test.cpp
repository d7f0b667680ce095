// Turned and scaled pictures composited straight from their upright drawing
// match a plain bilinear resample, whatever the turn, at the picture's edges
// too, and never touch what lies outside the picture.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <random>

#include "platform/render/Resample.h"

namespace {

using namespace platform;

constexpr double kPi = 3.14159265358979323846;

std::uint32_t& at(const PixelView& v, int x, int y) {
  return reinterpret_cast<std::uint32_t*>(reinterpret_cast<unsigned char*>(v.pixels) +
                                          static_cast<long>(y) * v.stride)[x];
}

/// Premultiplied pixels with transparent holes, half-covered ones and a solid core.
PixelImage picture(int w, int h) {
  PixelImage img(w, h, true);
  std::mt19937 rng(7);
  PixelView v = img.view();
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      std::uint32_t a = (x + y) % 5 == 0 ? 0 : (x * 7 + y * 3) % 3 == 0 ? 128 : 255;
      auto ch = [&] { return static_cast<std::uint32_t>(rng() % (a + 1)); };
      at(v, x, y) = (a << 24) | (ch() << 16) | (ch() << 8) | ch();
    }
  return img;
}

/// Bilinear sampling of premultiplied pixels at (u, v), pixel centres at .5,
/// transparent outside: the filter resampleOver stands for.
void sample(const PixelView& s, double u, double v, double out[4]) {
  u -= 0.5, v -= 0.5;
  int i = static_cast<int>(std::floor(u)), j = static_cast<int>(std::floor(v));
  double fx = u - i, fy = v - j;
  for (int c = 0; c < 4; ++c) out[c] = 0;
  for (int dy = 0; dy < 2; ++dy)
    for (int dx = 0; dx < 2; ++dx) {
      int x = i + dx, y = j + dy;
      if (x < 0 || y < 0 || x >= s.width || y >= s.height) continue;
      double wgt = (dx ? fx : 1 - fx) * (dy ? fy : 1 - fy);
      std::uint32_t p = at(s, x, y);
      for (int c = 0; c < 4; ++c) out[c] += wgt * ((p >> (8 * c)) & 0xFF);
    }
}

struct Case {
  const char* name;
  double turnDeg, scale;
  std::uint8_t alpha;
};

class ResampleOver : public ::testing::TestWithParam<Case> {};

TEST_P(ResampleOver, MatchesBilinearAndStaysInside) {
  const Case& c = GetParam();
  PixelImage src = picture(37, 23);
  PixelImage dst(120, 100, false);
  PixelView d = dst.view();
  for (int y = 0; y < d.height; ++y)
    for (int x = 0; x < d.width; ++x)
      at(d, x, y) = 0xFF000000u | ((x * 2) << 16) | (y * 2) << 8 | 40;
  PixelImage before(120, 100, false);
  for (int y = 0; y < d.height; ++y)
    for (int x = 0; x < d.width; ++x) at(before.view(), x, y) = at(d, x, y);

  // The picture's centre lands at (60, 50), turned and scaled.
  double r = c.turnDeg * kPi / 180, k = c.scale;
  Affine place{std::cos(r) * k, std::sin(r) * k, -std::sin(r) * k, std::cos(r) * k, 60, 50};
  Affine toSource = Affine::translate(18.5, 11.5) * place.inverse();
  PixelRect area{0, 0, 120, 100};
  resampleOver(src.view(), d, area, toSource, c.alpha);

  int worst = 0, touchedOutside = 0;
  for (int y = 0; y < d.height; ++y)
    for (int x = 0; x < d.width; ++x) {
      Point p = toSource.apply({x + 0.5, y + 0.5});
      double s[4];
      sample(src.view(), p.x, p.y, s);
      double a = c.alpha / 255.0;
      std::uint32_t under = at(before.view(), x, y), got = at(d, x, y);
      for (int ch = 0; ch < 3; ++ch) {
        double want = s[ch] * a + ((under >> (8 * ch)) & 0xFF) * (1 - s[3] * a / 255);
        worst = std::max(worst, std::abs(static_cast<int>((got >> (8 * ch)) & 0xFF) -
                                         static_cast<int>(std::lround(want))));
      }
      bool outside = p.x < -0.5 || p.y < -0.5 || p.x > 37.5 || p.y > 23.5;
      if (outside && got != under) ++touchedOutside;
    }
  // Weights in 7 bits, as pixman has them, cost up to 4 levels at the sharpest steps.
  EXPECT_LE(worst, 4) << "off a plain bilinear resample";
  EXPECT_EQ(touchedOutside, 0) << "pixels changed where the picture is not";
}

INSTANTIATE_TEST_SUITE_P(
    Turns, ResampleOver,
    ::testing::Values(Case{"upright", 0, 1, 255}, Case{"quarterTurn", 90, 1, 255},
                      Case{"halfTurn", 180, 1, 255}, Case{"threeQuarters", -90, 1.3, 255},
                      Case{"slanted", 33, 0.8, 255}, Case{"nearlyUpright", 0.01, 2.2, 255},
                      Case{"halfSeen", 45, 1.5, 128}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ResampleOverArea, DrawsOnlyInsideTheAreaAsked) {
  PixelImage src = picture(20, 20);
  PixelImage dst(60, 60, false);
  Affine place{0, 1, -1, 0, 30, 30};
  resampleOver(src.view(), dst.view(), {30, 0, 30, 60}, Affine::translate(10, 10) * place.inverse(),
               255);
  for (int y = 0; y < 60; ++y)
    for (int x = 0; x < 30; ++x) ASSERT_EQ(at(dst.view(), x, y), 0u) << x << "," << y;
}

}  // namespace

#include "platform/render/Resample.h"

#include <algorithm>
#include <cmath>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace platform {
namespace {

constexpr std::uint64_t kLanes = 0x00FF00FF00FF00FFull;

/// The four channels of a pixel, one in each 16-bit lane: A, G in the high
/// half and R, B in the low one, with room to multiply by a weight.
std::uint64_t spread(std::uint32_t p) {
  return (static_cast<std::uint64_t>(p & 0xFF00FF00u) << 24) | (p & 0x00FF00FFu);
}

std::uint32_t gather(std::uint64_t v) {
  return static_cast<std::uint32_t>((v >> 24) & 0xFF00FF00u) |
         static_cast<std::uint32_t>(v & 0x00FF00FFu);
}

/// Each lane times w / 255, rounded (w up to 255).
std::uint64_t scale255(std::uint64_t v, std::uint32_t w) {
  v *= w;
  v += 0x0080008000800080ull;
  v += (v >> 8) & kLanes;
  return (v >> 8) & kLanes;
}

/// The four taps weighed: (wx, wy) in 128ths from the top-left one.
#if defined(__SSE2__)
std::uint32_t bilinear(std::uint32_t p00, std::uint32_t p10, std::uint32_t p01, std::uint32_t p11,
                       std::uint32_t wx, std::uint32_t wy) {
  const __m128i zero = _mm_setzero_si128();
  // Each row's two pixels, a channel in each 16-bit lane: left then right.
  __m128i top = _mm_unpacklo_epi8(
      _mm_cvtsi64_si128(static_cast<long long>(p00 | static_cast<std::uint64_t>(p10) << 32)), zero);
  __m128i bottom = _mm_unpacklo_epi8(
      _mm_cvtsi64_si128(static_cast<long long>(p01 | static_cast<std::uint64_t>(p11) << 32)), zero);
  // Down first, exactly: at most 255 · 128 a lane.
  __m128i down = _mm_add_epi16(_mm_mullo_epi16(top, _mm_set1_epi16(static_cast<short>(128 - wy))),
                               _mm_mullo_epi16(bottom, _mm_set1_epi16(static_cast<short>(wy))));
  // Then across: left and right of each channel side by side, weighed and summed.
  __m128i pairs = _mm_unpacklo_epi16(down, _mm_srli_si128(down, 8));
  __m128i weights = _mm_set1_epi32(static_cast<int>((wx << 16) | (128 - wx)));
  __m128i sum = _mm_add_epi32(_mm_madd_epi16(pairs, weights), _mm_set1_epi32(1 << 13));
  __m128i out = _mm_srli_epi32(sum, 14);
  out = _mm_packs_epi32(out, out);
  out = _mm_packus_epi16(out, out);
  return static_cast<std::uint32_t>(_mm_cvtsi128_si32(out));
}
#else
std::uint32_t bilinear(std::uint32_t p00, std::uint32_t p10, std::uint32_t p01, std::uint32_t p11,
                       std::uint32_t wx, std::uint32_t wy) {
  std::uint64_t top = ((spread(p00) * (128 - wx) + spread(p10) * wx) >> 7) & kLanes;
  std::uint64_t bottom = ((spread(p01) * (128 - wx) + spread(p11) * wx) >> 7) & kLanes;
  return gather(((top * (128 - wy) + bottom * wy) >> 7) & kLanes);
}
#endif

/// The range [x0, x1) of whole x where lo < s0 + ds·x < hi, within [a, b).
void within(double s0, double ds, double lo, double hi, int a, int b, int& x0, int& x1) {
  if (ds == 0) {
    if (!(s0 > lo && s0 < hi)) x1 = x0;
    return;
  }
  double p = (lo - s0) / ds, q = (hi - s0) / ds;
  if (p > q) std::swap(p, q);
  // Clamped before the conversion: a near-zero step puts them far out of range.
  p = std::clamp(p, a - 2.0, b + 2.0);
  q = std::clamp(q, a - 2.0, b + 2.0);
  x0 = std::max(x0, std::max(a, static_cast<int>(std::floor(p)) - 1));
  x1 = std::min(x1, std::min(b, static_cast<int>(std::ceil(q)) + 1));
}

}  // namespace

void resampleOver(const PixelView& src, const PixelView& dst, const PixelRect& area,
                  const Affine& m, std::uint8_t alpha) {
  if (!src.pixels || !dst.pixels || area.empty() || alpha == 0) return;
  const int w = src.width, h = src.height;
  // Sample positions in 16.16 fixed point, from the top-left pixel's centre.
  const auto fx = [](double v) { return static_cast<std::int64_t>(std::llround(v * 65536)); };
  const std::int64_t du = fx(m.a), dv = fx(m.b);
  for (int y = area.y; y < area.bottom(); ++y) {
    double cy = y + 0.5;
    // Source position of pixel x's centre, less half a pixel: u0 + m.a·x.
    double u0 = m.a * 0.5 + m.c * cy + m.tx - 0.5, v0 = m.b * 0.5 + m.d * cy + m.ty - 0.5;
    int x0 = area.x, x1 = area.right();
    // Where at least one of the four taps lies in the picture.
    within(u0, m.a, -1, w, area.x, area.right(), x0, x1);
    within(v0, m.b, -1, h, area.x, area.right(), x0, x1);
    if (x0 >= x1) continue;
    std::int64_t u = fx(u0 + m.a * x0), v = fx(v0 + m.b * x0);
    auto* out = reinterpret_cast<std::uint32_t*>(reinterpret_cast<unsigned char*>(dst.pixels) +
                                                 static_cast<long>(y) * dst.stride);
    for (int x = x0; x < x1; ++x, u += du, v += dv) {
      int i = static_cast<int>(u >> 16), j = static_cast<int>(v >> 16);
      auto row = [&](int jj) {
        return reinterpret_cast<const std::uint32_t*>(
            reinterpret_cast<const unsigned char*>(src.pixels) +
            static_cast<long>(jj) * src.stride);
      };
      std::uint32_t p00 = 0, p10 = 0, p01 = 0, p11 = 0;
      if (static_cast<unsigned>(i) < static_cast<unsigned>(w - 1) &&
          static_cast<unsigned>(j) < static_cast<unsigned>(h - 1)) {
        // All four taps inside the picture, as for most pixels.
        const std::uint32_t* r = row(j);
        p00 = r[i];
        p10 = r[i + 1];
        r = row(j + 1);
        p01 = r[i];
        p11 = r[i + 1];
      } else {
        if (i < -1 || j < -1 || i >= w || j >= h) continue;
        if (j >= 0) {
          const std::uint32_t* r = row(j);
          if (i >= 0) p00 = r[i];
          if (i + 1 < w) p10 = r[i + 1];
        }
        if (j + 1 < h) {
          const std::uint32_t* r = row(j + 1);
          if (i >= 0) p01 = r[i];
          if (i + 1 < w) p11 = r[i + 1];
        }
      }
      if ((p00 | p10 | p01 | p11) == 0) continue;
      // Weights in 7 bits, as pixman's bilinear filter has them.
      std::uint32_t wx = static_cast<std::uint32_t>(u >> 9) & 0x7F;
      std::uint32_t wy = static_cast<std::uint32_t>(v >> 9) & 0x7F;
      std::uint64_t s = spread(bilinear(p00, p10, p01, p11, wx, wy));
      if (alpha != 255) s = scale255(s, alpha);
      std::uint32_t sa = static_cast<std::uint32_t>(s >> 48);
      if (sa == 0 && s == 0) continue;
      std::uint64_t d = sa == 255 ? 0 : scale255(spread(out[x]), 255 - sa);
      // Rounding may carry a channel just past its alpha: keep it at full.
      std::uint64_t sum = s + d;
      sum = (sum | (((sum >> 8) & 0x0001000100010001ull) * 0xFF)) & kLanes;
      out[x] = gather(sum) | 0xFF000000u;
    }
  }
}

}  // namespace platform

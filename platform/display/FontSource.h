#pragma once
// Text style and the measures text fields lay out with, in stage units.

#include <cstdint>
#include <string>
#include <string_view>

namespace platform {

struct TextStyle {
  enum class Align { Left, Center, Right };
  std::string font;  ///< a family of the program's fonts; empty for its first
  bool bold = false;
  double size = 20;
  std::uint32_t color = 0x1B2A3A;  ///< 0xRRGGBB
  Align align = Align::Left;
  double leading = 1.25;  ///< line height as a multiple of size

  double lineHeight() const { return size * leading; }
  friend bool operator==(const TextStyle&, const TextStyle&) = default;
};

class FontSource {
 public:
  virtual ~FontSource() = default;
  /// Width of one line of text at the style's size.
  virtual double measure(const TextStyle& style, std::string_view utf8) = 0;
};

}  // namespace platform

#pragma once
// What the compositor needs of a text engine: measures in stage units for
// layout, and single lines drawn at the window's real size.

#include <string>
#include <string_view>
#include <vector>

#include "platform/display/FontSource.h"
#include "platform/render/PixelImage.h"

namespace platform {

/// One face of a family the program ships, as a file of its fonts folder.
struct FontFace {
  std::string family;  ///< as text styles name it
  bool bold = false;
  std::string file;  ///< relative to the fonts folder
};
/// The program's faces; the first is the one used when a style asks for a
/// family that is not there (or whose file is missing).
using FontTable = std::vector<FontFace>;

class TextDrawer : public FontSource {
 public:
  /// Height of a line box of the style's font at `pixelSize`, in pixels.
  virtual int lineHeight(const TextStyle& style, int pixelSize) = 0;
  /// One line at `pixelSize` in the style's colour, premultiplied; empty for
  /// an empty line or when no font opens.
  virtual PixelImage drawLine(const TextStyle& style, std::string_view utf8, int pixelSize) = 0;
};

}  // namespace platform

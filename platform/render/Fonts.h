#pragma once
// The game's fonts through SDL_ttf: measures in stage units for layout, and
// lines of text drawn at the window's real size.

#include <filesystem>
#include <list>
#include <map>
#include <memory>
#include <string>
#include <tuple>

#include "platform/display/FontSource.h"

typedef struct _TTF_Font TTF_Font;
struct SDL_Surface;

namespace platform {

class TtfFonts final : public FontSource {
 public:
  /// Opens fonts from `fontsDir` (Andika-Regular.ttf, Andika-Bold.ttf,
  /// Quicksand-Bold.ttf) on demand. Missing files fall back to the other family.
  explicit TtfFonts(std::filesystem::path fontsDir);
  ~TtfFonts() override;

  double measure(const TextStyle& style, std::string_view utf8) override;

  /// One line drawn at `pixelSize` in the style's colour, straight alpha ARGB;
  /// nullptr for an empty line or when no font opens. The caller owns it.
  SDL_Surface* renderLine(const TextStyle& style, std::string_view utf8, int pixelSize);
  /// Height of a line box of the font at that size, in pixels.
  int fontHeight(const TextStyle& style, int pixelSize);

  bool available() const { return ok_; }

 private:
  TTF_Font* font(const TextStyle& style, int pixelSize);
  std::filesystem::path fileFor(const TextStyle& style) const;

  std::filesystem::path dir_;
  bool ok_ = false;
  using Key = std::tuple<std::string, int>;
  std::map<Key, TTF_Font*> fonts_;
  std::list<Key> order_;  ///< least recently opened first
};

}  // namespace platform

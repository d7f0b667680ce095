#pragma once
// The program's fonts through SDL_ttf: measures in stage units for layout, and
// lines of text drawn at the window's real size.

#include <filesystem>
#include <list>
#include <map>
#include <string>
#include <tuple>
#include <unordered_map>

#include "platform/render/TextDrawer.h"

typedef struct _TTF_Font TTF_Font;

namespace platform {

class TtfFonts final : public TextDrawer {
 public:
  /// Opens the faces of `table` from `fontsDir` on demand.
  TtfFonts(std::filesystem::path fontsDir, FontTable table);
  ~TtfFonts() override;

  double measure(const TextStyle& style, std::string_view utf8) override;
  int lineHeight(const TextStyle& style, int pixelSize) override;
  PixelImage drawLine(const TextStyle& style, std::string_view utf8, int pixelSize) override;

  bool available() const { return ok_; }

 private:
  TTF_Font* font(const TextStyle& style, int pixelSize);
  static std::string widthKey(TTF_Font* f, std::string_view utf8);
  void keepWidth(std::string key, int width);
  /// The file that serves a style: its own face, else the family's other
  /// weight, else the first face of the table in that weight, else the first
  /// face. Empty when none of them is on disk.
  const std::filesystem::path& fileFor(const TextStyle& style);

  std::filesystem::path dir_;
  FontTable table_;
  bool ok_ = false;
  /// Widths already measured, by font and text: a screen measures the same
  /// lines again whenever it lays them out.
  std::unordered_map<std::string, double> widths_;
  std::map<std::tuple<std::string, bool>, std::filesystem::path> files_;
  using Key = std::tuple<std::string, int>;
  std::map<Key, TTF_Font*> fonts_;
  std::list<Key> order_;  ///< least recently opened first
};

}  // namespace platform

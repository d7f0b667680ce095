/*
 * Turns a text style and a pixel size into an open SDL_ttf font, then measures or draws single
 * lines with it. Width, line height and drawing all go through `font`, which resolves the file,
 * looks in a cache keyed by path and size, and opens on a miss. Without a font, each caller has
 * its own fallback: an estimated width, the pixel size as height, or no surface.
 */
#include "platform/render/Fonts.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cmath>

#include "platform/core/Log.h"

namespace platform {
namespace {
constexpr std::size_t kMaxOpenFonts = 24;

/// Tabs have no glyph in the fonts: a tab shows, and measures, as a wide blank;
/// a line break inside a single line shows as a blank.
std::string expandTabs(std::string_view utf8) {
  std::string s;
  s.reserve(utf8.size());
  for (char ch : utf8) {
    if (ch == '\t')
      s += "    ";
    else if (ch == '\n' || ch == '\r')
      s += ' ';
    else
      s += ch;
  }
  return s;
}
}  // namespace

TtfFonts::TtfFonts(std::filesystem::path fontsDir) : dir_(std::move(fontsDir)) {
  if (TTF_WasInit() || TTF_Init() == 0) {
    ok_ = true;
  } else {
    logError("fonts unavailable: ", TTF_GetError());
  }
}

TtfFonts::~TtfFonts() {
  for (auto& [k, f] : fonts_) TTF_CloseFont(f);
  fonts_.clear();
  // TTF stays initialised: other instances (tests) may still use it.
}

std::filesystem::path TtfFonts::fileFor(const TextStyle& style) const {
  std::error_code ec;
  auto pick = [&](const char* name) {
    auto p = dir_ / name;
    return std::filesystem::exists(p, ec) ? p : std::filesystem::path();
  };
  std::filesystem::path p;
  if (style.font == "Quicksand")
    p = pick("Quicksand-Bold.ttf");
  else
    p = pick(style.bold ? "Andika-Bold.ttf" : "Andika-Regular.ttf");
  // A missing bold or Quicksand file lands here; if this one is missing too, the path stays empty
  // and `font` returns null.
  if (p.empty()) p = pick("Andika-Regular.ttf");
  return p;
}

TTF_Font* TtfFonts::font(const TextStyle& style, int pixelSize) {
  if (!ok_) return nullptr;
  pixelSize = std::clamp(pixelSize, 1, 1000);
  auto file = fileFor(style);
  if (file.empty()) return nullptr;
  // Keyed by file, not by style, so styles that resolve to one file share an open font.
  Key key{file.string(), pixelSize};
  auto it = fonts_.find(key);
  if (it != fonts_.end()) return it->second;
  TTF_Font* f = TTF_OpenFont(file.c_str(), pixelSize);
  if (!f) {
    logWarn("cannot open font ", file.string(), ": ", TTF_GetError());
    return nullptr;
  }
  TTF_SetFontHinting(f, TTF_HINTING_LIGHT);
  // Reached only once the new font is open, so a failed open closes nothing. The font opened
  // longest ago goes, even if used since: a pointer from an earlier call may die here, so don't
  // hold one across calls.
  if (fonts_.size() >= kMaxOpenFonts) {
    TTF_CloseFont(fonts_[order_.front()]);
    fonts_.erase(order_.front());
    order_.pop_front();
  }
  fonts_.emplace(key, f);
  order_.push_back(key);
  return f;
}

double TtfFonts::measure(const TextStyle& style, std::string_view utf8) {
  if (utf8.empty()) return 0;
  // At size 12.4 the font opens at 12; a width of 60 there comes back as 60 * 12.4 / 12 = 62.
  int px = static_cast<int>(std::lround(style.size));
  TTF_Font* f = font(style, px);
  // Half the size for each byte: 4 bytes at size 20 give 40.
  if (!f) return static_cast<double>(utf8.size()) * style.size * 0.5;
  std::string s = expandTabs(utf8);
  int w = 0, h = 0;
  if (TTF_SizeUTF8(f, s.c_str(), &w, &h) != 0) return 0;
  // Fonts open at whole sizes; scale to the exact one asked for.
  return w * (style.size / std::max(1, px));
}

int TtfFonts::fontHeight(const TextStyle& style, int pixelSize) {
  TTF_Font* f = font(style, pixelSize);
  return f ? TTF_FontHeight(f) : pixelSize;
}

SDL_Surface* TtfFonts::renderLine(const TextStyle& style, std::string_view utf8, int pixelSize) {
  if (utf8.empty()) return nullptr;
  TTF_Font* f = font(style, pixelSize);
  if (!f) return nullptr;
  SDL_Color c{static_cast<Uint8>(style.color >> 16), static_cast<Uint8>(style.color >> 8),
              static_cast<Uint8>(style.color), 255};
  std::string s = expandTabs(utf8);
  SDL_Surface* out = TTF_RenderUTF8_Blended(f, s.c_str(), c);
  if (!out) return nullptr;
  if (out->format->format != SDL_PIXELFORMAT_ARGB8888) {
    SDL_Surface* conv = SDL_ConvertSurfaceFormat(out, SDL_PIXELFORMAT_ARGB8888, 0);
    SDL_FreeSurface(out);
    out = conv;
  }
  return out;
}

}  // namespace platform

#include "platform/sdl/TtfFonts.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cmath>

#include "platform/core/Log.h"

namespace platform {
namespace {
constexpr std::size_t kMaxOpenFonts = 24;
constexpr std::size_t kMaxWidths = 4096;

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

TtfFonts::TtfFonts(std::filesystem::path fontsDir, FontTable table)
    : dir_(std::move(fontsDir)), table_(std::move(table)) {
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

const std::filesystem::path& TtfFonts::fileFor(const TextStyle& style) {
  auto key = std::make_tuple(style.font, style.bold);
  auto found = files_.find(key);
  if (found != files_.end()) return found->second;
  // Looked up once per style: the disk is not asked again every frame.
  std::error_code ec;
  auto onDisk = [&](const FontFace* f) {
    return f && std::filesystem::exists(dir_ / f->file, ec) ? f : nullptr;
  };
  auto face = [&](const std::string& family, bool bold) -> const FontFace* {
    for (const auto& f : table_)
      if (f.family == family && f.bold == bold) return &f;
    return nullptr;
  };
  if (!style.font.empty() && !face(style.font, false) && !face(style.font, true))
    logWarn("font family '", style.font, "' is not among the program's fonts; its first stands in");
  const FontFace* pick = onDisk(face(style.font, style.bold));
  if (!pick) pick = onDisk(face(style.font, !style.bold));
  if (!pick && !table_.empty()) pick = onDisk(face(table_.front().family, style.bold));
  if (!pick && !table_.empty()) pick = onDisk(&table_.front());
  if (!pick) logWarn("no font file for ", style.font, style.bold ? " bold" : "");
  return files_.emplace(key, pick ? dir_ / pick->file : std::filesystem::path()).first->second;
}

TTF_Font* TtfFonts::font(const TextStyle& style, int pixelSize) {
  if (!ok_) return nullptr;
  pixelSize = std::clamp(pixelSize, 1, 1000);
  const auto& file = fileFor(style);
  if (file.empty()) return nullptr;
  Key key{file.string(), pixelSize};
  auto it = fonts_.find(key);
  if (it != fonts_.end()) return it->second;
  TTF_Font* f = TTF_OpenFont(file.c_str(), pixelSize);
  if (!f) {
    logWarn("cannot open font ", file.string(), ": ", TTF_GetError());
    return nullptr;
  }
  TTF_SetFontHinting(f, TTF_HINTING_LIGHT);
  if (fonts_.size() >= kMaxOpenFonts) {
    widths_.clear();  // they name fonts by where they live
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
  int px = static_cast<int>(std::lround(style.size));
  TTF_Font* f = font(style, px);
  if (!f) return static_cast<double>(utf8.size()) * style.size * 0.5;
  std::string key = widthKey(f, utf8);
  if (auto it = widths_.find(key); it != widths_.end())
    return it->second * (style.size / std::max(1, px));
  std::string s = expandTabs(utf8);
  int w = 0, h = 0;
  if (TTF_SizeUTF8(f, s.c_str(), &w, &h) != 0) return 0;
  keepWidth(std::move(key), w);
  // Fonts open at whole sizes; scale to the exact one asked for.
  return w * (style.size / std::max(1, px));
}

std::string TtfFonts::widthKey(TTF_Font* f, std::string_view utf8) {
  std::string key(reinterpret_cast<const char*>(&f), sizeof f);
  key.append(utf8);
  return key;
}

void TtfFonts::keepWidth(std::string key, int width) {
  // Bounded: a clock's readings are each measured once.
  if (widths_.size() >= kMaxWidths) widths_.clear();
  widths_.emplace(std::move(key), width);
}

int TtfFonts::lineHeight(const TextStyle& style, int pixelSize) {
  TTF_Font* f = font(style, pixelSize);
  return f ? TTF_FontHeight(f) : pixelSize;
}

PixelImage TtfFonts::drawLine(const TextStyle& style, std::string_view utf8, int pixelSize) {
  if (utf8.empty()) return {};
  TTF_Font* f = font(style, pixelSize);
  if (!f) return {};
  SDL_Color c{static_cast<Uint8>(style.color >> 16), static_cast<Uint8>(style.color >> 8),
              static_cast<Uint8>(style.color), 255};
  std::string s = expandTabs(utf8);
  SDL_Surface* drawn = TTF_RenderUTF8_Blended(f, s.c_str(), c);
  if (!drawn) return {};
  // A drawn line is as wide as it measures in the same font: a clock's new
  // reading is then laid out without being shaped a second time.
  keepWidth(widthKey(f, utf8), drawn->w);
  SDL_Surface* argb = drawn->format->format == SDL_PIXELFORMAT_ARGB8888
                          ? drawn
                          : SDL_ConvertSurfaceFormat(drawn, SDL_PIXELFORMAT_ARGB8888, 0);
  PixelImage out;
  if (argb) out = PixelImage(argb->w, argb->h, true);
  if (out) {
    // SDL_ttf blends straight alpha; every picture of the renderer is premultiplied.
    PixelView to = out.view();
    for (int y = 0; y < to.height; ++y) {
      const auto* from = reinterpret_cast<const std::uint32_t*>(
          static_cast<const unsigned char*>(argb->pixels) + static_cast<long>(y) * argb->pitch);
      auto* row = reinterpret_cast<std::uint32_t*>(reinterpret_cast<unsigned char*>(to.pixels) +
                                                   static_cast<long>(y) * to.stride);
      for (int x = 0; x < to.width; ++x) {
        std::uint32_t v = from[x], a = v >> 24;
        auto ch = [&](int shift) { return (((v >> shift) & 0xFF) * a + 127) / 255; };
        row[x] = a == 255 ? v : (a << 24) | (ch(16) << 16) | (ch(8) << 8) | ch(0);
      }
    }
  }
  if (argb && argb != drawn) SDL_FreeSurface(argb);
  SDL_FreeSurface(drawn);
  return out;
}

}  // namespace platform

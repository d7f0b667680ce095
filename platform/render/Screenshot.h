#pragma once

#include <filesystem>

struct SDL_Surface;

namespace platform {
/// Writes a surface as PNG; false (with a diagnostic) when it cannot.
bool savePng(SDL_Surface* surface, const std::filesystem::path& file);
}  // namespace platform

#pragma once
// Drawn pictures kept on disk between runs, so that a start does not draw
// them from the vectors again. Each file holds one raster, packed, and the key
// it was drawn under; a file that is short, damaged or of another key reads as
// nothing, and the picture is drawn as if there were no file.

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "platform/render/RasterCache.h"

namespace platform {

/// A 64-bit fingerprint of some bytes (not for security: it finds damage and
/// names files).
std::uint64_t fingerprint(const void* data, std::size_t bytes,
                          std::uint64_t seed = 0x243F6A8885A308D3ull);
inline std::uint64_t fingerprint(std::string_view s) {
  return fingerprint(s.data(), s.size());
}

/// Writes `r` and `key` to `file`, aside first and then renamed in place, so a
/// reader never meets half a file. False when it cannot (nothing is left behind).
bool writeRasterFile(const std::filesystem::path& file, std::string_view key, const Raster& r);

/// The raster in `file` when it was written under `key` and is whole; null
/// otherwise.
RasterPtr readRasterFile(const std::filesystem::path& file, std::string_view key);

}  // namespace platform

#pragma once
// How long a sound file plays, read from its headers without decoding it. The
// headless back end uses it to time end events the way real playback would.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>

#include "platform/core/Clock.h"

namespace platform {

/// The decoded length of an MP3 (MPEG-1/2/2.5 layer III, CBR or VBR) or WAV file.
/// An MP3 with a Xing/Info frame and LAME tag gives the gapless length, without the
/// encoder delay and padding. Unreadable, unknown, damaged or empty files give nullopt.
std::optional<Micros> soundLength(const std::filesystem::path& file);

/// The same, for the bytes of a whole file.
std::optional<Micros> soundLength(std::span<const std::uint8_t> bytes);

}  // namespace platform

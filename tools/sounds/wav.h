// 16-bit PCM WAV files: written for the MP3 encoder, read back to check what it made.
#pragma once

#include <string>

#include "dsp.h"

namespace soundgen {

/// Writes buf as 16-bit PCM at kRate with triangular dither from a fixed seed, so the same
/// buffer always gives the same file. Samples beyond full scale are clipped.
void writeWav(const std::string& path, const Buffer& buf, std::uint64_t ditherSeed);

/// Reads a 16-bit PCM WAV of one or two channels. Throws std::runtime_error on anything else.
/// rate receives the file's sample rate.
Buffer readWav(const std::string& path, int& rate);

}  // namespace soundgen

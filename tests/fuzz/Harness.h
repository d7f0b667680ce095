#pragma once
// What every fuzz target shares (Harness.cpp is built into each): the log is
// silenced, since the parsers log what they refuse and millions of lines would
// only slow the run, and a broken promise fails the run with its reason.

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace fuzz {

/// The input as text.
inline std::string_view text(const std::uint8_t* data, std::size_t size) {
  return {reinterpret_cast<const char*>(data), size};
}

/// Ends the run as a finding: libFuzzer keeps the input.
[[noreturn]] void fail(const char* what);

}  // namespace fuzz

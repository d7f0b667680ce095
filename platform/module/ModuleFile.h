#pragma once
// Reads a module file (JSON) into a ModuleData. See assets/README.md.

#include <cstddef>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "platform/module/ModuleData.h"

namespace platform {

/// Gives the picture of an art element's file, or null when it cannot be read.
using SvgResolver = std::function<std::shared_ptr<const SvgDocument>(const std::filesystem::path&)>;

/// How deep elements may nest, counted as the module builder goes down: one level
/// per child and one per symbol an element is made from. Deeper files are refused,
/// so that nothing built from a module file recurses without bound.
inline constexpr int kMaxElementDepth = 32;
/// The most elements one tree (the root, or one symbol) may expand to.
inline constexpr std::size_t kMaxModuleElements = 100000;

/// nullptr and the reason when the file is missing, not JSON, or not a module
/// (a field out of its range included).
std::shared_ptr<ModuleData> parseModuleFile(const std::filesystem::path& file,
                                            const SvgResolver& svg, std::string* error);
/// The same for a file's contents already read; `file` places the paths of its art.
std::shared_ptr<ModuleData> parseModuleText(std::string_view text,
                                            const std::filesystem::path& file,
                                            const SvgResolver& svg, std::string* error);

}  // namespace platform

#pragma once
// Reads a module file (JSON) into a ModuleData. See assets/README.md.

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "platform/module/ModuleData.h"

namespace platform {

/// Gives the picture of an art element's file, or null when it cannot be read.
using SvgResolver = std::function<std::shared_ptr<const SvgDocument>(const std::filesystem::path&)>;

/// nullptr and the reason when the file is missing, not JSON, or not a module.
std::shared_ptr<ModuleData> parseModuleFile(const std::filesystem::path& file,
                                            const SvgResolver& svg, std::string* error);

}  // namespace platform

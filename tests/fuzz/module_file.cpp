// The module file parser on any bytes: it either reads a module or says why
// not, and never crashes, hangs or reads out of bounds. Pictures never load here,
// so every art element takes the path of a missing picture.

#include <string>

#include "Harness.h"
#include "platform/module/ModuleFile.h"

namespace {
std::shared_ptr<const platform::SvgDocument> noPicture(const std::filesystem::path&) {
  return nullptr;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string error;
  auto module =
      platform::parseModuleText(fuzz::text(data, size), "/fuzz/m.json", noPicture, &error);
  if (!module && error.empty()) fuzz::fail("a module refused without a reason");
  return 0;
}

// The local store's decoder on any bytes, as a damaged or hostile store file
// would hand them over. What decodes must encode again to text that decodes,
// and encoding what came back must give the same text: a value read from disk
// survives the next save.

#include <optional>
#include <string>

#include "Harness.h"
#include "platform/store/ValueJson.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::optional<platform::Value> value = platform::decodeValue(fuzz::text(data, size));
  if (!value) return 0;
  std::string saved = platform::encodeValue(*value);
  std::optional<platform::Value> again = platform::decodeValue(saved);
  if (!again) fuzz::fail("a decoded value, once encoded, does not decode");
  if (platform::encodeValue(*again) != saved)
    fuzz::fail("encoding a value read back changes its text");
  return 0;
}

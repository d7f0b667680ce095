/*
 * Prints a failure's reason to stderr before aborting, and drops all log output from libFuzzer's
 * startup hook.
 */
#include "Harness.h"

#include <cstdio>
#include <cstdlib>

#include "platform/core/Log.h"

namespace fuzz {

void fail(const char* what) {
  std::fprintf(stderr, "%s\n", what);
  std::abort();
}

}  // namespace fuzz

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  platform::setLogSink([](platform::LogLevel, std::string_view) {});
  return 0;
}

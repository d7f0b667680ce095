#pragma once
// Under the address sanitizer, memory these libraries keep in caches for the
// whole process (fonts above all, the speech voice) and never free at exit is reported as a
// leak. It is not ours to free; programs built with the sanitizer tell it so.

namespace platform {

inline const char* thirdPartyLeaks() {
  return "leak:libfontconfig.so\n"
         "leak:libpango-1.0.so\n"
         "leak:libpangoft2-1.0.so\n"
         "leak:libpangocairo-1.0.so\n"
         "leak:libharfbuzz.so\n"
         "leak:libglib-2.0.so\n"
         "leak:libgobject-2.0.so\n"
         "leak:librsvg-2.so\n"
         "leak:libcairo.so\n"
         "leak:libfreetype.so\n"
         "leak:libespeak-ng.so\n";
}

}  // namespace platform

#if defined(__SANITIZE_ADDRESS__)
/// Read by the sanitizer at start; define it in exactly one file of a program.
#define PLATFORM_LEAK_SUPPRESSIONS                       \
  extern "C" const char* __lsan_default_suppressions() { \
    return platform::thirdPartyLeaks();                  \
  }
#else
#define PLATFORM_LEAK_SUPPRESSIONS
#endif

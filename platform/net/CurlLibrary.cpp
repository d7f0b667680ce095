#include "platform/net/CurlLibrary.h"

#include <dlfcn.h>

#include <mutex>

namespace platform {

const CurlLibrary* curlLibrary(std::string* error) {
  static std::once_flag once;
  static CurlLibrary lib{};
  static bool ok = false;
  static std::string failure;
  std::call_once(once, [] {
    void* h = nullptr;
    // The OpenSSL build is the one the game is built against; GnuTLS's has the same API.
    for (const char* name : {"libcurl.so.4", "libcurl-gnutls.so.4"})
      if (!h) h = dlopen(name, RTLD_NOW | RTLD_LOCAL);
    if (!h) {
      const char* why = dlerror();
      failure = std::string("libcurl is not installed: ") + (why ? why : "");
      return;
    }
    bool all = true;
    auto bind = [&](auto& slot, const char* name) {
      void* p = dlsym(h, name);
      all = all && p;
      slot = reinterpret_cast<std::remove_reference_t<decltype(slot)>>(p);
    };
    bind(lib.global_init, "curl_global_init");
    bind(lib.easy_init, "curl_easy_init");
    bind(lib.easy_setopt, "curl_easy_setopt");
    bind(lib.easy_getinfo, "curl_easy_getinfo");
    bind(lib.easy_cleanup, "curl_easy_cleanup");
    bind(lib.easy_strerror, "curl_easy_strerror");
    bind(lib.multi_init, "curl_multi_init");
    bind(lib.multi_add_handle, "curl_multi_add_handle");
    bind(lib.multi_remove_handle, "curl_multi_remove_handle");
    bind(lib.multi_perform, "curl_multi_perform");
    bind(lib.multi_poll, "curl_multi_poll");
    bind(lib.multi_wakeup, "curl_multi_wakeup");
    bind(lib.multi_info_read, "curl_multi_info_read");
    bind(lib.multi_cleanup, "curl_multi_cleanup");
    bind(lib.multi_strerror, "curl_multi_strerror");
    bind(lib.url, "curl_url");
    bind(lib.url_set, "curl_url_set");
    bind(lib.url_get, "curl_url_get");
    bind(lib.url_cleanup, "curl_url_cleanup");
    bind(lib.free, "curl_free");
    if (!all) {
      failure = "libcurl is too old: a function is missing";
      return;
    }
    if (CURLcode rc = lib.global_init(CURL_GLOBAL_DEFAULT); rc != CURLE_OK) {
      failure = std::string("libcurl could not start: ") + lib.easy_strerror(rc);
      return;
    }
    ok = true;
  });
  if (!ok && error) *error = failure;
  return ok ? &lib : nullptr;
}

}  // namespace platform

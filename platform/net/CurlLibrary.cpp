/*
 * Fills a table of libcurl function pointers at run time, so callers reach the library through
 * that table instead of linked symbols. The set-up callback binds each entry by its exported name,
 * then runs libcurl's global initialisation through the table it has just filled. A non-empty
 * string from the callback carries the reason for a failure.
 */
#include "platform/net/CurlLibrary.h"

#include "platform/core/OpenedLibrary.h"

namespace platform {

const CurlLibrary* curlLibrary(std::string* error) {
  // The OpenSSL build is the one the game is built against; GnuTLS's has the same API.
  static OpenedOnce<CurlLibrary> curl(
      "libcurl", {"libcurl.so.4", "libcurl-gnutls.so.4"},
      [](const OpenedLibrary& so, CurlLibrary& lib) -> std::string {
        // The &= does not short-circuit, so every bind is still attempted after one fails, and a
        // single failure leaves the flag false.
        bool all = true;
        all &= so.bind(lib.global_init, "curl_global_init");
        all &= so.bind(lib.easy_init, "curl_easy_init");
        all &= so.bind(lib.easy_setopt, "curl_easy_setopt");
        all &= so.bind(lib.easy_getinfo, "curl_easy_getinfo");
        all &= so.bind(lib.easy_cleanup, "curl_easy_cleanup");
        all &= so.bind(lib.easy_strerror, "curl_easy_strerror");
        all &= so.bind(lib.multi_init, "curl_multi_init");
        all &= so.bind(lib.multi_add_handle, "curl_multi_add_handle");
        all &= so.bind(lib.multi_remove_handle, "curl_multi_remove_handle");
        all &= so.bind(lib.multi_perform, "curl_multi_perform");
        all &= so.bind(lib.multi_poll, "curl_multi_poll");
        all &= so.bind(lib.multi_wakeup, "curl_multi_wakeup");
        all &= so.bind(lib.multi_info_read, "curl_multi_info_read");
        all &= so.bind(lib.multi_cleanup, "curl_multi_cleanup");
        all &= so.bind(lib.multi_strerror, "curl_multi_strerror");
        all &= so.bind(lib.url, "curl_url");
        all &= so.bind(lib.url_set, "curl_url_set");
        all &= so.bind(lib.url_get, "curl_url_get");
        all &= so.bind(lib.url_cleanup, "curl_url_cleanup");
        all &= so.bind(lib.free, "curl_free");
        if (!all) return "libcurl is too old: a function is missing";
        // Must come after the check above, since it calls through the bound pointers, and before
        // any easy handle is made.
        if (CURLcode rc = lib.global_init(CURL_GLOBAL_DEFAULT); rc != CURLE_OK)
          return std::string("libcurl could not start: ") + lib.easy_strerror(rc);
        return "";
      });
  return curl.get(error);
}

}  // namespace platform

// Binding libcurl on first use.
#include "app/network/curl_functions.h"

#include "app/core/lazy_library.h"

namespace {

bool bind(tunelark::app::LazyLibrary &library, CurlFunctions &curl) {
  // Needed only here, so it stays a local and callers get no pointer to it.
  decltype(&curl_global_init) global_init = nullptr;
  // The chain stops at the first name not found: without curl_multi_poll, say, the four after it
  // are never looked up, so a partly filled table must not be used.
  bool found = library.bind(global_init, "curl_global_init") &&
               library.bind(curl.easy_init, "curl_easy_init") &&
               library.bind(curl.easy_setopt, "curl_easy_setopt") &&
               library.bind(curl.easy_getinfo, "curl_easy_getinfo") &&
               library.bind(curl.easy_cleanup, "curl_easy_cleanup") &&
               library.bind(curl.multi_init, "curl_multi_init") &&
               library.bind(curl.multi_add_handle, "curl_multi_add_handle") &&
               library.bind(curl.multi_perform, "curl_multi_perform") &&
               library.bind(curl.multi_info_read, "curl_multi_info_read") &&
               library.bind(curl.multi_poll, "curl_multi_poll") &&
               library.bind(curl.multi_remove_handle, "curl_multi_remove_handle") &&
               library.bind(curl.multi_cleanup, "curl_multi_cleanup") &&
               library.bind(curl.slist_append, "curl_slist_append") &&
               library.bind(curl.slist_free_all, "curl_slist_free_all");
  if (!found)
    return false;
  // Comes after the check because the pointer is set only if its name was found, and before any
  // handle is made.
  global_init(CURL_GLOBAL_DEFAULT);
  return true;
}

}  // namespace

const CurlFunctions *curl_functions() {
  // The name with its ABI number is the one installed for running programs; plain libcurl.so
  // usually comes with development files.
  return tunelark::app::bound_once<CurlFunctions>("libcurl.so.4", bind);
}

// The libcurl functions that the image download calls. libcurl (and the TLS, Kerberos, LDAP, SSH
// and other libraries it pulls in) is opened on the first download rather than linked, which
// keeps it out of the program's start-up.
#pragma once

#include <curl/curl.h>

struct CurlFunctions {
  decltype(&curl_easy_init) easy_init;
  decltype(&curl_easy_setopt) easy_setopt;
  decltype(&curl_easy_getinfo) easy_getinfo;
  decltype(&curl_easy_cleanup) easy_cleanup;
  decltype(&curl_multi_init) multi_init;
  decltype(&curl_multi_add_handle) multi_add_handle;
  decltype(&curl_multi_perform) multi_perform;
  decltype(&curl_multi_info_read) multi_info_read;
  decltype(&curl_multi_poll) multi_poll;
  decltype(&curl_multi_remove_handle) multi_remove_handle;
  decltype(&curl_multi_cleanup) multi_cleanup;
  decltype(&curl_slist_append) slist_append;
  decltype(&curl_slist_free_all) slist_free_all;
};

// libcurl's functions, after its global initialisation; nullptr (logged once) when the library
// or one of them cannot be found. The library is opened on the first call. Any thread.
const CurlFunctions *curl_functions();

// libcurl, loaded the first time a transfer is made. Linking it would load
// it, and the two dozen libraries it depends on, at every start of every
// program, also for the commands that never send a byte.
//
// Only the types come from libcurl's headers; every call goes through the
// table. The members carry libcurl's names without the "curl_" prefix (that
// prefix is where the headers' type-checking macros would step in).
#pragma once

#include <curl/curl.h>

#include <string>

namespace orvel {

struct CurlLibrary {
    decltype(&::curl_easy_init) easy_init = nullptr;
    decltype(&::curl_easy_cleanup) easy_cleanup = nullptr;
    decltype(&::curl_easy_reset) easy_reset = nullptr;
    // Variadic, as in libcurl: the value's type must be the one the option takes.
    decltype(&::curl_easy_setopt) easy_setopt = nullptr;
    decltype(&::curl_easy_getinfo) easy_getinfo = nullptr;
    decltype(&::curl_easy_strerror) easy_strerror = nullptr;
    decltype(&::curl_multi_init) multi_init = nullptr;
    decltype(&::curl_multi_cleanup) multi_cleanup = nullptr;
    decltype(&::curl_multi_add_handle) multi_add_handle = nullptr;
    decltype(&::curl_multi_remove_handle) multi_remove_handle = nullptr;
    decltype(&::curl_multi_perform) multi_perform = nullptr;
    decltype(&::curl_multi_info_read) multi_info_read = nullptr;
    decltype(&::curl_multi_poll) multi_poll = nullptr;
    decltype(&::curl_slist_append) slist_append = nullptr;
    decltype(&::curl_slist_free_all) slist_free_all = nullptr;
};

// The library's file name, as its error texts name it.
inline constexpr const char* kCurlLibraryName = "libcurl.so.4";

// libcurl, loaded at the first call; null when it (or one of its functions)
// could not be loaded, with the reason, naming the library, in *why. Later
// calls give the same answer without trying again.
const CurlLibrary* LoadCurlLibrary(std::string* why);

}  // namespace orvel

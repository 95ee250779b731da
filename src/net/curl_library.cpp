/*
 * Binds fifteen libcurl functions into one CurlLibrary table at the first call; every later
 * caller, on any thread, gets that same table or the same failure.
 */
#include "net/curl_library.hpp"

#include "platform/shared_library.hpp"

namespace orvel {

const CurlLibrary* LoadCurlLibrary(std::string* why) {
    // Filled once, thread-safely, and never changed after: the one answer of
    // this process, not state that anything alters.
    static const auto loaded =
        LoadFunctions<CurlLibrary>(kCurlLibraryName, [](SharedLibrary& so, CurlLibrary& f) {
            // The strings are libcurl's exported names, while the members drop the "curl_" prefix,
            // so a name and its member must always be edited together.
            so.Find("curl_easy_init", f.easy_init);
            so.Find("curl_easy_cleanup", f.easy_cleanup);
            so.Find("curl_easy_reset", f.easy_reset);
            so.Find("curl_easy_setopt", f.easy_setopt);
            so.Find("curl_easy_getinfo", f.easy_getinfo);
            so.Find("curl_easy_strerror", f.easy_strerror);
            so.Find("curl_multi_init", f.multi_init);
            so.Find("curl_multi_cleanup", f.multi_cleanup);
            so.Find("curl_multi_add_handle", f.multi_add_handle);
            so.Find("curl_multi_remove_handle", f.multi_remove_handle);
            so.Find("curl_multi_perform", f.multi_perform);
            so.Find("curl_multi_info_read", f.multi_info_read);
            // RunCurlTransfer uses this for its bounded wait between event pumps.
            so.Find("curl_multi_poll", f.multi_poll);
            so.Find("curl_slist_append", f.slist_append);
            so.Find("curl_slist_free_all", f.slist_free_all);
        });
    return loaded.Get(why);
}

}  // namespace orvel

// Opening a library at run time: what a missing library or function says,
// and that libcurl is found once a transfer asks for it.
#include "platform/shared_library.hpp"

#include <gtest/gtest.h>

#include <cstring>

#include "net/curl_library.hpp"

namespace orvel {
namespace {

// A table of two function pointers of strlen's type, both null until a Find fills them; one test
// puts a symbol that libc lacks into `missing`.
struct Pair {
    decltype(&::strlen) length = nullptr;
    decltype(&::strlen) missing = nullptr;
};

TEST(SharedLibrary, NamesTheLibraryAndTheLoadersReasonWhenItCannotBeOpened) {
    // The name belongs to no installed library, so opening fails and the loader's reason ("No such
    // file") has to appear in the error text.
    SharedLibrary so("liborvel-not-installed.so.7");
    EXPECT_FALSE(so.Ok());
    EXPECT_EQ(so.Error().rfind("liborvel-not-installed.so.7 could not be loaded: ", 0), 0u)
        << so.Error();
    EXPECT_NE(so.Error().find("No such file"), std::string::npos) << so.Error();
    decltype(&::strlen) length = nullptr;
    // Find on a library that failed to open leaves the pointer null.
    so.Find("strlen", length);
    EXPECT_EQ(length, nullptr);
}

TEST(SharedLibrary, KeepsTheFirstMissingFunctionAndFindsNoneAfterIt) {
    const auto loaded = LoadFunctions<Pair>("libc.so.6", [](SharedLibrary& so, Pair& p) {
        // The missing symbol is asked for first, so the later lookup of strlen must not fill its
        // entry, as the last check shows.
        so.Find("orvel_no_such_function", p.missing);
        so.Find("strlen", p.length);
    });
    std::string why;
    // Get returns null both with a reason pointer and without one; null means the caller wants no
    // text.
    EXPECT_EQ(loaded.Get(&why), nullptr);
    EXPECT_EQ(loaded.Get(nullptr), nullptr);
    EXPECT_EQ(why.rfind("libc.so.6 could not be loaded: ", 0), 0u) << why;
    EXPECT_NE(why.find("orvel_no_such_function"), std::string::npos) << why;
    EXPECT_EQ(loaded.functions.length, nullptr);  // no half-filled table
}

TEST(SharedLibrary, HandsOutWorkingFunctionsThatOutliveTheLoader) {
    const auto loaded = LoadFunctions<Pair>(
        "libc.so.6", [](SharedLibrary& so, Pair& p) { so.Find("strlen", p.length); });
    // Pre-filled so the test can see that a successful Get leaves *why as it was.
    std::string why = "untouched";
    const Pair* pair = loaded.Get(&why);
    ASSERT_NE(pair, nullptr);
    EXPECT_EQ(why, "untouched");
    // Calling through the table after LoadFunctions has returned shows that the function still
    // works once the loading callback is done.
    EXPECT_EQ(pair->length("four"), 4u);
}

TEST(CurlLibrary, IsLoadedWithEveryFunctionAndTheSameTableEachTime) {
    std::string why;
    const CurlLibrary* curl = LoadCurlLibrary(&why);
    ASSERT_NE(curl, nullptr) << why;
    // A second call, even without a reason pointer, returns the same table pointer.
    EXPECT_EQ(LoadCurlLibrary(nullptr), curl);
    // Calling easy_strerror proves that the pointer reaches the real libcurl.
    EXPECT_STREQ(curl->easy_strerror(CURLE_OK), "No error");
}

}  // namespace
}  // namespace orvel

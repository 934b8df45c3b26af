/*
 * Checks how CurlApi binds libcurl's functions at run time and lets go of them again. A failed
 * load must leave no pointer set and no library mapped, a libcurl without the URL functions must
 * still bind, and the system's own must bind in full, unload, bind again and go with its owner.
 * The tests look only at the pointers and at what the process has mapped.
 */
#include "app/network/curl_api.h"

#include "platform/dynamic_library.h"

#include "support/library_probe.h"

#include <gtest/gtest.h>

#include <filesystem>

using thisapp::CurlApi;

namespace {

// Tests each pointer by itself, the twelve basic ones and the five of the URL interface, so a
// single one left set makes this false.
bool noEntryPoint(const CurlApi& api)
{
    return !api.curl_global_init && !api.curl_easy_init && !api.curl_easy_setopt && !api.curl_easy_perform
        && !api.curl_easy_cleanup && !api.curl_easy_getinfo && !api.curl_easy_duphandle && !api.curl_easy_reset
        && !api.curl_easy_recv && !api.curl_easy_send && !api.curl_slist_append && !api.curl_slist_free_all
        && !api.curl_url && !api.curl_url_cleanup && !api.curl_url_set && !api.curl_url_get && !api.curl_free;
}

} // namespace

TEST(CurlBinding, FailuresLeaveNothingBound)
{
    // Kept in a named string because the table holds only its c_str() pointer, which must stay
    // valid through the loop.
    const std::string missing = (std::filesystem::temp_directory_path() / "brevinor-none" / "libcurl.so.4").string();
    struct Case {
        const char* what;
        const char* path;
        SErrorCode expected;
    };
    const Case cases[] = {
        {"no path", nullptr, {5, 5}},
        {"missing file", missing.c_str(), {1, 126}},
        {"one entry point missing", BREVINOR_TEST_CURL_INCOMPLETE, {1, 127}},
    };
    for (const auto& c : cases) {
        CurlApi api;
        EXPECT_EQ(api.load(c.path), c.expected) << c.what;
        EXPECT_FALSE(api.isLoaded()) << c.what;
        EXPECT_TRUE(noEntryPoint(api)) << c.what;
    }
    // Unlike the missing file, this library opens and fails only at a lookup, so the failed load
    // has a handle to close.
    EXPECT_FALSE(brevinor::test::isLibraryMapped(BREVINOR_TEST_CURL_INCOMPLETE)) << "the incomplete library is released again";
}

// A libcurl before 7.62 has all twelve and no URL interface: it is bound
// all the same (a redirection then ends the test, see the check's tests).
TEST(CurlBinding, ALibcurlWithoutTheUrlInterfaceIsBoundWithoutIt)
{
    std::uint32_t error = 0;
    const quarvel::platform::LibraryHandle library = quarvel::platform::loadLibrary(BREVINOR_TEST_CURL_OLD, &error);
    ASSERT_NE(library, nullptr) << error;
    {
        CurlApi api;
        // The test opened this handle itself and closes it below, after the api is gone; that
        // close must still succeed.
        EXPECT_EQ(api.resolve(library), SErrorCode());
        EXPECT_TRUE(api.curl_global_init && api.curl_easy_send && api.curl_slist_free_all);
        EXPECT_FALSE(api.hasUrlInterface());
        EXPECT_FALSE(api.curl_url || api.curl_url_cleanup || api.curl_url_set || api.curl_url_get || api.curl_free);
    }
    EXPECT_TRUE(quarvel::platform::freeLibrary(library));
}

TEST(CurlBinding, SystemLibraryBindsEveryEntryPointAndIsReleased)
{
    const std::string path = quarvel::platform::systemLibraryPath("libcurl.so.4");
    ASSERT_FALSE(path.empty()) << "libcurl4 is a build dependency";
    // A copy mapped by other code would stay mapped after the release and make the last check
    // fail.
    ASSERT_FALSE(brevinor::test::isLibraryMapped(path)) << "nothing else in the tests keeps libcurl loaded";
    {
        CurlApi api;
        ASSERT_EQ(api.load(path.c_str()), SErrorCode());
        EXPECT_TRUE(api.isLoaded());
        EXPECT_TRUE(api.curl_global_init && api.curl_easy_init && api.curl_easy_setopt && api.curl_easy_perform
                    && api.curl_easy_cleanup && api.curl_easy_getinfo && api.curl_easy_duphandle
                    && api.curl_easy_reset && api.curl_easy_recv && api.curl_easy_send && api.curl_slist_append
                    && api.curl_slist_free_all && api.curl_url && api.curl_url_cleanup && api.curl_url_set
                    && api.curl_url_get && api.curl_free);
        // The path cannot be loaded, so success here means that load() did not try it.
        EXPECT_EQ(api.load("/no/such/file"), SErrorCode()) << "bound already: nothing happens";
        EXPECT_TRUE(brevinor::test::isLibraryMapped(path));
        api.unload();
        EXPECT_FALSE(api.isLoaded());
        EXPECT_TRUE(noEntryPoint(api));
        // Bound again so that the scope ends with a loaded api, and the check after it tests the
        // destructor, not unload().
        ASSERT_EQ(api.load(path.c_str()), SErrorCode()) << "a released binding can be made again";
    }
    EXPECT_FALSE(brevinor::test::isLibraryMapped(path)) << "the binding's owner going releases the library";
}

TEST(CurlBinding, LibraryPathIsAFullPath)
{
    const std::string path = thisapp::curlLibraryPath();
    ASSERT_FALSE(path.empty());
    EXPECT_EQ(path.front(), '/');
    EXPECT_EQ(std::filesystem::path(path).filename(), "libcurl.so.4");
}

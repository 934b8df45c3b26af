/*
 * Opens a libcurl shared library at run time and fills a table of function pointers from it.
 * load() opens the file, lets resolve() fill the pointers and runs libcurl's global set-up; the
 * module handle, which isLoaded() tests, is stored only once these steps have succeeded. A failed
 * load() and unload() both end in clearEntryPoints(), so no pointer into a released library is
 * kept. curlLibraryPath() touches no binding and only picks a path to pass to load().
 */
#include "app/network/curl_api.h"

#include "foundation/paths/app_paths.h"
#include "foundation/paths/path_utils.h"
#include "platform/paths.h"

namespace thisapp {

namespace {

constexpr const char* curlFileName = "libcurl.so.4";

} // namespace

SErrorCode CurlApi::load(const char* path)
{
    // Tested before isLoaded(), so a null path is an error even when a library is already bound.
    if (!path)
        return quarvel::err::libError(quarvel::err::InvalidArgument);
    // The first binding wins: a different path is ignored here until unload() has run.
    if (isLoaded())
        return {};
    std::uint32_t error = 0;
    quarvel::platform::LibraryHandle library = quarvel::platform::loadLibrary(path, &error);
    if (!library)
        return {quarvel::err::Win32, static_cast<std::int32_t>(error)};
    // Must come before the set-up below, because curl_global_init is itself one of the pointers
    // filled here.
    SErrorCode result = resolve(library);
    if (result.code == 0) {
        // libcurl wants its global set-up once before the first handle; the
        // bound entry points hold no clean-up, so it lasts as long as the
        // library stays mapped.
        const CURLcode init = curl_global_init(CURL_GLOBAL_DEFAULT);
        if (init != CURLE_OK)
            result = {quarvel::err::Curl, static_cast<std::int32_t>(init)};
    }
    // Missing entry points and a refused set-up meet here. The handle is not in module yet, so
    // unload() could not release it.
    if (result.code != 0) {
        quarvel::platform::freeLibrary(library);
        clearEntryPoints();
        return result;
    }
    module = library;
    return {};
}

SErrorCode CurlApi::resolve(quarvel::platform::LibraryHandle library)
{
    using quarvel::platform::resolveFunction;
    std::uint32_t error = 0;
    // The chain stops at the first failure, so error belongs to that lookup. Without
    // curl_easy_recv, the ninth, eight pointers are already set and the last three are not looked
    // up.
    const bool all = resolveFunction(library, "curl_global_init", curl_global_init, error)
        && resolveFunction(library, "curl_easy_init", curl_easy_init, error)
        && resolveFunction(library, "curl_easy_setopt", curl_easy_setopt, error)
        && resolveFunction(library, "curl_easy_perform", curl_easy_perform, error)
        && resolveFunction(library, "curl_easy_cleanup", curl_easy_cleanup, error)
        && resolveFunction(library, "curl_easy_getinfo", curl_easy_getinfo, error)
        && resolveFunction(library, "curl_easy_duphandle", curl_easy_duphandle, error)
        && resolveFunction(library, "curl_easy_reset", curl_easy_reset, error)
        && resolveFunction(library, "curl_easy_recv", curl_easy_recv, error)
        && resolveFunction(library, "curl_easy_send", curl_easy_send, error)
        && resolveFunction(library, "curl_slist_append", curl_slist_append, error)
        && resolveFunction(library, "curl_slist_free_all", curl_slist_free_all, error);
    // Pointers found so far stay set; load() clears them, and a direct caller can use unload().
    if (!all)
        return {quarvel::err::Win32, static_cast<std::int32_t>(error)};
    // The URL interface, all of it or none.
    std::uint32_t absent = 0;
    const bool url = resolveFunction(library, "curl_url", curl_url, absent)
        && resolveFunction(library, "curl_url_cleanup", curl_url_cleanup, absent)
        && resolveFunction(library, "curl_url_set", curl_url_set, absent)
        && resolveFunction(library, "curl_url_get", curl_url_get, absent)
        && resolveFunction(library, "curl_free", curl_free, absent);
    // A partial set is dropped and the result stays success, since absent is never returned.
    if (!url) {
        curl_url = nullptr;
        curl_url_cleanup = nullptr;
        curl_url_set = nullptr;
        curl_url_get = nullptr;
        curl_free = nullptr;
    }
    return {};
}

bool CurlApi::hasUrlInterface() const
{
    return curl_url && curl_url_cleanup && curl_url_set && curl_url_get && curl_free;
}

void CurlApi::unload()
{
    if (module) {
        quarvel::platform::freeLibrary(module);
        module = nullptr;
    }
    // Outside the test, so it also clears pointers from a direct resolve(), which stores no
    // module.
    clearEntryPoints();
}

void CurlApi::clearEntryPoints()
{
    curl_global_init = nullptr;
    curl_easy_init = nullptr;
    curl_easy_setopt = nullptr;
    curl_easy_perform = nullptr;
    curl_easy_cleanup = nullptr;
    curl_easy_getinfo = nullptr;
    curl_easy_duphandle = nullptr;
    curl_easy_reset = nullptr;
    curl_easy_recv = nullptr;
    curl_easy_send = nullptr;
    curl_slist_append = nullptr;
    curl_slist_free_all = nullptr;
    curl_url = nullptr;
    curl_url_cleanup = nullptr;
    curl_url_set = nullptr;
    curl_url_get = nullptr;
    curl_free = nullptr;
}

std::string curlLibraryPath()
{
    const std::string folder = quarvel::util::applicationDir();
    // An unknown program folder leaves this empty, which skips the file test and ends in the bare
    // file name below.
    const std::string beside = folder.empty() ? std::string() : quarvel::util::joinPaths(folder, curlFileName);
    if (!beside.empty() && quarvel::platform::isRegularFile(beside))
        return beside;
    const std::string system = quarvel::platform::systemLibraryPath(curlFileName);
    if (!system.empty())
        return system;
    return beside.empty() ? std::string(curlFileName) : beside;
}

} // namespace thisapp

#pragma once
// libcurl bound at run time: the program runs without it, and only the
// connection test needs it.

#include "foundation/errors/error_records.h"
#include "platform/dynamic_library.h"

#include <curl/curl.h>

#include <string>

namespace thisapp {

// The entry points of libcurl that a usable library must export, all twelve
// of them, in the order they are resolved; then its URL interface (libcurl
// 7.62 and later), bound where the library has it, through which the
// connection test resolves a redirection as libcurl's own following does
// (without it a redirection ends the test instead of being guessed at); then
// the library they came from.
struct CurlApi {
    decltype(&::curl_global_init) curl_global_init = nullptr;
    decltype(&::curl_easy_init) curl_easy_init = nullptr;
    decltype(&::curl_easy_setopt) curl_easy_setopt = nullptr;
    decltype(&::curl_easy_perform) curl_easy_perform = nullptr;
    decltype(&::curl_easy_cleanup) curl_easy_cleanup = nullptr;
    decltype(&::curl_easy_getinfo) curl_easy_getinfo = nullptr;
    decltype(&::curl_easy_duphandle) curl_easy_duphandle = nullptr;
    decltype(&::curl_easy_reset) curl_easy_reset = nullptr;
    decltype(&::curl_easy_recv) curl_easy_recv = nullptr;
    decltype(&::curl_easy_send) curl_easy_send = nullptr;
    decltype(&::curl_slist_append) curl_slist_append = nullptr;
    decltype(&::curl_slist_free_all) curl_slist_free_all = nullptr;
    decltype(&::curl_url) curl_url = nullptr;
    decltype(&::curl_url_cleanup) curl_url_cleanup = nullptr;
    decltype(&::curl_url_set) curl_url_set = nullptr;
    decltype(&::curl_url_get) curl_url_get = nullptr;
    decltype(&::curl_free) curl_free = nullptr;
    quarvel::platform::LibraryHandle module = nullptr;

    CurlApi() = default;
    CurlApi(const CurlApi&) = delete;
    CurlApi& operator=(const CurlApi&) = delete;
    // Releases the library when the owner did not.
    ~CurlApi() { unload(); }

    bool isLoaded() const { return module != nullptr; }
    // Whether the library has the URL interface.
    bool hasUrlInterface() const;

    // Binds the library at a full path and initialises it once for this
    // binding. {5, 5} without a path; {0, 0} at once when bound already;
    // {1, n} when the file does not load (126 missing, 193 no library) or an
    // entry point is missing (127); {50, n} when libcurl refuses to initialise.
    // On any failure nothing stays loaded.
    SErrorCode load(const char* path);

    // Looks up the twelve entry points in a loaded library, stopping at the
    // first that is missing with {1, 127}, then the URL interface, all of it
    // or none. Stores no module handle.
    SErrorCode resolve(quarvel::platform::LibraryHandle library);

    // Releases the library and forgets every entry point.
    void unload();

private:
    void clearEntryPoints();
};

// Where the connection test takes libcurl from: libcurl.so.4 in the program's
// folder when it is there, else the system's copy; when neither exists, the
// program-folder path (so the failure names where the library was looked for).
std::string curlLibraryPath();

} // namespace thisapp

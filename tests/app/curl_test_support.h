#pragma once
// The system's libcurl bound for one test, and released with it.

#include "app/network/curl_api.h"
#include "platform/dynamic_library.h"

namespace brevinor::test {

struct SystemCurl : thisapp::CurlApi {
    SystemCurl() { load(quarvel::platform::systemLibraryPath("libcurl.so.4").c_str()); }
};

} // namespace brevinor::test

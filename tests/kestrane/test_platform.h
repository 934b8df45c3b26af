#pragma once
// What the same test tables meet differently on Linux and on Windows.

#include <cstdio>
#include <set>
#include <string>

namespace kestrane_test {

#ifdef _WIN32
// The 8-bit forms take the ANSI code page, so UTF-8 rows do not carry over.
constexpr bool narrowTextIsUtf8 = false;
// Put before a path written from its first separator to make it absolute.
constexpr const char* absoluteRoot = "C:";
#else
constexpr const char* absoluteRoot = "";
constexpr bool narrowTextIsUtf8 = true;
#endif

// Says once per reason which rows a run leaves out, so the log lists them.
inline void noteSkippedRow(const char* reason)
{
    static std::set<std::string> said;
    if (said.insert(reason).second)
        std::printf("skipped rows on this system: %s\n", reason);
}

inline bool isAscii(const char* text)
{
    for (; text && *text; ++text)
        if (static_cast<unsigned char>(*text) >= 0x80)
            return false;
    return true;
}

} // namespace kestrane_test

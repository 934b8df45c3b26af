#pragma once
// What the same test tables meet differently on Linux and on Windows.

namespace kestrane_test {

#ifdef _WIN32
// The 8-bit forms take the ANSI code page, so UTF-8 rows do not carry over.
constexpr bool narrowTextIsUtf8 = false;
#else
constexpr bool narrowTextIsUtf8 = true;
#endif

inline bool isAscii(const char* text)
{
    for (; text && *text; ++text)
        if (static_cast<unsigned char>(*text) >= 0x80)
            return false;
    return true;
}

} // namespace kestrane_test

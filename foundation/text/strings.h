#pragma once
// Text helpers of the own library. Narrow strings carry UTF-8, wide strings
// carry UTF-16 in char16_t.

#include <optional>
#include <string>
#include <string_view>

namespace quarvel::util {

// ASCII white space: space, TAB, LF, VT, FF, CR (the "C" locale's isspace,
// without consulting the process locale). Bytes 0x80 and above and negative
// values (a signed char, the end of input) are never white space.
constexpr bool isAsciiBlank(int c)
{
    return c == ' ' || (c >= '\t' && c <= '\r');
}

// Appends one code point (at most U+10FFFF, no surrogate) as UTF-16.
void appendUtf16(std::u16string& out, char32_t cp);

// Removes ASCII white space (space, TAB, LF, VT, FF, CR) at both ends, in
// place. Bytes 0x80 and above are never white space, so UTF-8 text keeps its
// multi-byte characters intact.
void trim(std::string& text);

// The same with Unicode white space (the classification of the glibc UTF-8
// locales), independent of the process locale.
void trim(std::u16string& text);

// Equal length (up to the first zero character) and equal when only the ASCII
// letters are folded; every other character compares as it is.
bool equalsNoCase(const std::string& a, const std::string& b);
bool equalsNoCase(const std::u16string& a, const std::u16string& b);

bool isNullOrEmpty(const char* text);
std::string fromCString(const char* text);
std::string emptyString();

// Strict UTF-8 decoding: none for a text with a byte that cannot start a
// sequence (0x80-0xC1, 0xF5-0xFF), a missing continuation byte, a truncated
// sequence, an overlong form, an encoded surrogate or a value above U+10FFFF.
// A leading byte-order mark is kept as U+FEFF.
std::optional<std::u16string> utf8ToWide(std::string_view text);

// True when utf8ToWide decodes `text`.
bool isUtf8(std::string_view text);

// Never fails: a surrogate without its partner is written as the three-byte
// form of its own value.
std::string wideToUtf8(const std::u16string& text);

} // namespace quarvel::util

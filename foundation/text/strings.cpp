#include "foundation/text/strings.h"

#include "platform/utf8.h"

#include <algorithm>

namespace quarvel::util {

namespace {

// iswspace depends on whatever locale the process set last (Qt sets it from
// the environment), so the set is fixed here: Unicode's spaces and line
// separators without the no-break ones, as glibc classifies them.
bool isWideSpace(char16_t c)
{
    return c == u' ' || (c >= u'\t' && c <= u'\r') || c == 0x1680 || (c >= 0x2000 && c <= 0x2006)
        || (c >= 0x2008 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x205F || c == 0x3000;
}

template <typename Str, typename IsSpace>
void trimWith(Str& text, IsSpace isSpace)
{
    std::size_t first = 0;
    while (first < text.size() && isSpace(text[first]))
        ++first;
    std::size_t end = text.size();
    while (end > first && isSpace(text[end - 1]))
        --end;
    text.erase(end);
    text.erase(0, first);
}

template <typename Char>
Char foldAscii(Char c)
{
    return (c >= 'A' && c <= 'Z') ? static_cast<Char>(c - 'A' + 'a') : c;
}

template <typename Str>
bool equalsNoCaseImpl(const Str& a, const Str& b)
{
    const std::size_t lenA = std::min(a.find(typename Str::value_type(0)), a.size());
    const std::size_t lenB = std::min(b.find(typename Str::value_type(0)), b.size());
    if (lenA != lenB)
        return false;
    for (std::size_t i = 0; i < lenA; ++i)
        if (foldAscii(a[i]) != foldAscii(b[i]))
            return false;
    return true;
}

// Hands each code point of `text` to `visit`; false at the first sequence
// that is not UTF-8.
template <typename Visit>
bool decodeUtf8(std::string_view text, Visit visit)
{
    for (std::size_t i = 0; i < text.size();) {
        const platform::utf8::SSequence sequence = platform::utf8::decode(text.data() + i, text.size() - i);
        if (sequence.status != platform::utf8::EStatus::Valid)
            return false;
        visit(sequence.value);
        i += sequence.length;
    }
    return true;
}

} // namespace

void appendUtf16(std::u16string& out, char32_t cp)
{
    if (cp < 0x10000) {
        out += static_cast<char16_t>(cp);
        return;
    }
    cp -= 0x10000;
    out += static_cast<char16_t>(0xD800 + (cp >> 10));
    out += static_cast<char16_t>(0xDC00 + (cp & 0x3FF));
}

void trim(std::string& text)
{
    trimWith(text, isAsciiBlank);
}

void trim(std::u16string& text)
{
    trimWith(text, isWideSpace);
}

bool equalsNoCase(const std::string& a, const std::string& b)
{
    return equalsNoCaseImpl(a, b);
}

bool equalsNoCase(const std::u16string& a, const std::u16string& b)
{
    return equalsNoCaseImpl(a, b);
}

bool isNullOrEmpty(const char* text)
{
    return !text || !*text;
}

std::string fromCString(const char* text)
{
    return text ? std::string(text) : std::string();
}

std::string emptyString()
{
    return {};
}

std::optional<std::u16string> utf8ToWide(std::string_view text)
{
    std::u16string out;
    out.reserve(text.size());
    if (!decodeUtf8(text, [&out](char32_t value) { appendUtf16(out, value); }))
        return std::nullopt;
    return out;
}

bool isUtf8(std::string_view text)
{
    return decodeUtf8(text, [](char32_t) {});
}

std::string wideToUtf8(const std::u16string& text)
{
    std::string out;
    out.reserve(text.size());
    const std::size_t size = text.size();
    for (std::size_t i = 0; i < size; ++i) {
        char32_t cp = text[i];
        if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < size && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
            cp = 0x10000 + ((cp - 0xD800) << 10) + (text[i + 1] - 0xDC00);
            ++i;
        }
        platform::utf8::append(out, cp);
    }
    return out;
}

} // namespace quarvel::util

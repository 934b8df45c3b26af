/*
 * Turns bytes into hexadecimal or Base64 text, decodes hexadecimal digits, and matches yes/no
 * words. One template does the hexadecimal encoding for both string widths. Decoding is layered:
 * countHexBytes pairs up characters, hexByteValue combines a pair, and hexDigitValue decodes a
 * single digit. No call depends on an earlier one.
 */
#include "foundation/text/hex.h"

#include "foundation/text/strings.h"

#include <string_view>

namespace quarvel::util {

namespace {

constexpr std::string_view kHexDigits = "0123456789ABCDEF";
constexpr std::string_view kBase64Alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

template <typename Str>
void toHexImpl(Str& out, const void* bytes, std::size_t count)
{
    // `bytes` must not point into `out`, because clearing and appending overwrite its buffer.
    out.clear();
    if (!bytes || count == 0)
        return;
    // Unsigned bytes keep the shifted index within 0..15; 0xA7 gives 10 and 7, so "A7".
    const auto* in = static_cast<const unsigned char*>(bytes);
    out.reserve(count * 2);
    for (std::size_t i = 0; i < count; ++i) {
        out += static_cast<typename Str::value_type>(kHexDigits[in[i] >> 4]);
        out += static_cast<typename Str::value_type>(kHexDigits[in[i] & 0x0F]);
    }
}

} // namespace

bool hexDigit(char& out, std::uint8_t value)
{
    if (value > 15)
        return false;
    out = kHexDigits[value];
    return true;
}

bool hexDigit(char16_t& out, std::uint8_t value)
{
    if (value > 15)
        return false;
    out = static_cast<char16_t>(kHexDigits[value]);
    return true;
}

void toHex(std::string& out, const void* bytes, std::size_t count)
{
    toHexImpl(out, bytes, count);
}

void toHex(std::u16string& out, const void* bytes, std::size_t count)
{
    toHexImpl(out, bytes, count);
}

std::string toHex(const void* bytes, std::size_t count)
{
    std::string out;
    toHexImpl(out, bytes, count);
    return out;
}

bool hexDigitValue(std::uint8_t& out, char digit)
{
    if (digit >= '0' && digit <= '9')
        out = static_cast<std::uint8_t>(digit - '0');
    else if (digit >= 'A' && digit <= 'F')
        out = static_cast<std::uint8_t>(digit - 'A' + 10);
    else if (digit >= 'a' && digit <= 'f')
        out = static_cast<std::uint8_t>(digit - 'a' + 10);
    else
        return false;
    return true;
}

bool hexByteValue(std::uint8_t& out, char high, char low)
{
    std::uint8_t h = 0;
    std::uint8_t l = 0;
    // Both digits go into locals first, so a bad low digit cannot leave half a result in `out`.
    if (!hexDigitValue(h, high) || !hexDigitValue(l, low))
        return false;
    out = static_cast<std::uint8_t>(h * 16 + l);
    return true;
}

bool countHexBytes(std::uint64_t& count, const char* text)
{
    count = 0;
    // A null text counts as a valid text of zero bytes.
    if (!text)
        return true;
    char held = 0;
    bool holding = false;
    for (const char* p = text; *p; ++p) {
        if (util::isAsciiBlank(*p))
            continue;
        if (!holding) {
            // The first digit is checked only once its partner arrives: "4 1G" counts one byte and
            // returns true, while "41G2" returns false with a count of 1.
            held = *p;
            holding = true;
            continue;
        }
        std::uint8_t value = 0;
        if (!hexByteValue(value, held, *p))
            return false;
        ++count;
        holding = false;
    }
    return true;
}

void toBase64(const void* bytes, std::size_t count, std::string& out)
{
    out.clear();
    if (!bytes || count == 0)
        return;
    const auto* in = static_cast<const unsigned char*>(bytes);
    // Rounds up to whole groups: 4 bytes need (4 + 2) / 3 * 4 = 8 characters.
    out.reserve((count + 2) / 3 * 4);
    for (std::size_t i = 0; i < count; i += 3) {
        const std::size_t left = count - i;
        const unsigned b0 = in[i];
        // Missing bytes read as zero to fill the unused bits, and "=" replaces the characters that
        // carry no input: the single byte 0x41 gives "QQ==".
        const unsigned b1 = left > 1 ? in[i + 1] : 0;
        const unsigned b2 = left > 2 ? in[i + 2] : 0;
        out += kBase64Alphabet[b0 >> 2];
        out += kBase64Alphabet[((b0 & 0x03) << 4) | (b1 >> 4)];
        out += left > 1 ? kBase64Alphabet[((b1 & 0x0F) << 2) | (b2 >> 6)] : '=';
        out += left > 2 ? kBase64Alphabet[b2 & 0x3F] : '=';
    }
}

bool parseBool(const std::u16string& word, bool positive)
{
    static const std::u16string positives[] = {u"1", u"ok", u"yes", u"ofcouse", u"true"};
    static const std::u16string negatives[] = {u"0", u"not", u"no", u"never", u"false"};
    // Both arrays need the same length, or the conditional yields a pointer that the loop cannot
    // range over. An unknown word gives false for either list, so false does not imply the
    // opposite meaning.
    for (const auto& candidate : positive ? positives : negatives)
        if (equalsNoCase(word, candidate))
            return true;
    return false;
}

} // namespace quarvel::util

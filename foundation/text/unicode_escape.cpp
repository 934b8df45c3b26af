/*
 * Turns four hex digits into a UTF-16 unit, then appends that unit, or a surrogate pair, to the
 * text as UTF-8.
 */
#include "foundation/text/unicode_escape.h"

#include "foundation/text/hex.h"
#include "foundation/text/strings.h"

#include <cstdint>

namespace quarvel::text::internal {

int hexQuadValue(const char* digits)
{
    std::uint8_t high = 0;
    std::uint8_t low = 0;
    if (!util::hexByteValue(high, digits[0], digits[1]) || !util::hexByteValue(low, digits[2], digits[3]))
        return -1;
    // The bytes promote to int, so the result stays within 0 to 0xFFFF and never collides with -1:
    // "20AC" gives 0x20 << 8 | 0xAC = 0x20AC.
    return high << 8 | low;
}

bool appendEscapedUnit(std::string& out, int unit, int low)
{
    // A low of -1 fails the range test, so no separate check is needed; 0xD83D with 0xDE00 pairs
    // into U+1F600.
    const bool paired = isHighSurrogate(unit) && isLowSurrogate(low);
    std::u16string units;
    if (paired)
        units = {static_cast<char16_t>(unit), static_cast<char16_t>(low)};
    else
        units = {isHighSurrogate(unit) || isLowSurrogate(unit) ? u'\uFFFD' : static_cast<char16_t>(unit)};
    out += util::wideToUtf8(units);
    return paired;
}

} // namespace quarvel::text::internal

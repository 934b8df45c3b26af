#pragma once
// UTF-8 one sequence at a time, by the Unicode Standard's table of
// well-formed byte sequences. Nothing here throws: what a broken or cut
// sequence means (an error, a skipped byte, an escape) is each caller's to
// say. Header-only, so that every library that needs it (Kestrane too, in
// both of its builds) compiles it in.

#include <cstddef>

namespace quarvel::platform::utf8 {

constexpr std::size_t maxSequenceLength = 4;

enum class EStatus {
    Valid,    // `length` bytes encode `value`
    Broken,   // the first `length` bytes begin no valid sequence
    CutShort, // the input ends after `length` bytes that are valid so far
};

struct SSequence {
    EStatus status;
    std::size_t length;
    char32_t value; // 0 unless Valid
};

// The sequence at the start of `bytes`; `available` (at least 1) bytes may
// be read. Of a broken sequence, `length` covers its maximal subpart: the
// bytes that the Standard's best practice replaces by one U+FFFD.
constexpr SSequence decode(const unsigned char* bytes, std::size_t available) noexcept
{
    const unsigned char lead = bytes[0];
    if (lead < 0x80)
        return {EStatus::Valid, 1, lead};
    // The second byte's range is what rules out overlong forms (E0, F0),
    // surrogates (ED) and values above U+10FFFF (F4).
    std::size_t length = 0;
    unsigned char low = 0x80;
    unsigned char high = 0xBF;
    char32_t value = 0;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        value = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        value = lead & 0x0F;
        low = lead == 0xE0 ? 0xA0 : 0x80;
        high = lead == 0xED ? 0x9F : 0xBF;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        value = lead & 0x07;
        low = lead == 0xF0 ? 0x90 : 0x80;
        high = lead == 0xF4 ? 0x8F : 0xBF;
    } else {
        return {EStatus::Broken, 1, 0};
    }
    for (std::size_t k = 1; k < length; ++k) {
        if (k == available)
            return {EStatus::CutShort, k, 0};
        const unsigned char next = bytes[k];
        if (next < low || next > high)
            return {EStatus::Broken, k, 0};
        value = (value << 6) | (next & 0x3F);
        low = 0x80;
        high = 0xBF;
    }
    return {EStatus::Valid, length, value};
}

inline SSequence decode(const char* bytes, std::size_t available) noexcept
{
    return decode(reinterpret_cast<const unsigned char*>(bytes), available);
}

// Writes `value` (at most U+10FFFF) to `out`; the number of bytes written. A
// surrogate's value gets its three-byte form, which no decoder takes: that
// is how a lone surrogate of UTF-16 text is carried over.
constexpr std::size_t encode(char32_t value, char (&out)[maxSequenceLength]) noexcept
{
    if (value < 0x80) {
        out[0] = static_cast<char>(value);
        return 1;
    }
    if (value < 0x800) {
        out[0] = static_cast<char>(0xC0 | (value >> 6));
        out[1] = static_cast<char>(0x80 | (value & 0x3F));
        return 2;
    }
    if (value < 0x10000) {
        out[0] = static_cast<char>(0xE0 | (value >> 12));
        out[1] = static_cast<char>(0x80 | ((value >> 6) & 0x3F));
        out[2] = static_cast<char>(0x80 | (value & 0x3F));
        return 3;
    }
    out[0] = static_cast<char>(0xF0 | (value >> 18));
    out[1] = static_cast<char>(0x80 | ((value >> 12) & 0x3F));
    out[2] = static_cast<char>(0x80 | ((value >> 6) & 0x3F));
    out[3] = static_cast<char>(0x80 | (value & 0x3F));
    return 4;
}

// Appends `value` as encode() writes it to a byte container (std::string,
// QByteArray).
template <typename Bytes>
void append(Bytes& out, char32_t value)
{
    char bytes[maxSequenceLength] = {};
    const std::size_t count = encode(value, bytes);
    for (std::size_t i = 0; i < count; ++i)
        out.push_back(bytes[i]);
}

} // namespace quarvel::platform::utf8

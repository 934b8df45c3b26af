#pragma once
// Bytes as hexadecimal and Base64 text, and the yes/no words of the
// translation list's attributes.

#include <cstddef>
#include <cstdint>
#include <string>

namespace quarvel::util {

// The upper-case digit of a value 0..15; false (output untouched) above 15.
bool hexDigit(char& out, std::uint8_t value);
bool hexDigit(char16_t& out, std::uint8_t value);

// Two upper-case digits per byte, high half first, nothing between bytes.
// A null pointer or a count of 0 gives an empty string.
void toHex(std::string& out, const void* bytes, std::size_t count);
void toHex(std::u16string& out, const void* bytes, std::size_t count);
std::string toHex(const void* bytes, std::size_t count);

// Accepts 0-9, A-F and a-f; false (output untouched) for anything else.
bool hexDigitValue(std::uint8_t& out, char digit);
bool hexByteValue(std::uint8_t& out, char high, char low);

// Counts the bytes of a hexadecimal text. ASCII white space may stand
// anywhere, even between the two digits of a byte. A pair with a non-digit
// gives false, with the bytes counted before it. A last lone digit is ignored,
// as the hexadecimal stream reader never delivers it either.
bool countHexBytes(std::uint64_t& count, const char* text);

// RFC 4648 Base64 with "=" padding and no line breaks.
void toBase64(const void* bytes, std::size_t count, std::string& out);

// Whether the whole word is one of the positive ("1", "ok", "yes", "ofcouse",
// "true") or, with `positive` false, negative ("0", "not", "no", "never",
// "false") words, ignoring ASCII case. The word is not trimmed.
bool parseBool(const std::u16string& word, bool positive);

} // namespace quarvel::util

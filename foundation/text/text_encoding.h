#pragma once
// Byte-order marks: which encoding the first bytes of a text file announce.

#include "foundation/errors/error_records.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace quarvel::file {

enum ETextEncoding : std::uint32_t {
    None = 0,
    Utf8 = 1,
    Utf16BE = 20,
    Utf16LE = 21,
    Utf32BE = 40,
    Utf32LE = 41,
};

// Sets `encoding` to the mark the file starts with (None without one).
// {5, 40} empty path, {5, 41} no regular file there, {5, 42} not opened.
SErrorCode detectTextEncoding(std::uint32_t& encoding, const std::string& path);

namespace internal {

// The mark at the start of `bytes` (at most the first four count). UTF-32 is
// tested first, so FF FE 00 00 is UTF-32 little-endian, not UTF-16.
std::uint32_t encodingOfMark(const std::uint8_t* bytes, std::size_t count);

// Bytes a mark of that encoding takes; 0 for None and unknown values.
long markLength(std::uint32_t encoding);

} // namespace internal

} // namespace quarvel::file

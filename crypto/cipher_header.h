#pragma once
// The 56-byte header in front of every encrypted stream. It carries the
// length of the data, so that the block padding can be dropped, and a check
// value that only the right key decrypts correctly. Stored little-endian:
// version (2 bytes), check value (32), reserved (6), data size (8), random
// bytes (6), reserved (2).

#include "foundation/errors/error_records.h"

#include <cstddef>
#include <cstdint>

namespace quarvel::cryptopp::internal {

constexpr std::int32_t cipherHeaderSize = 56;
constexpr std::size_t checkValueSize = 32;
constexpr std::size_t headerRandomByteCount = 6;
constexpr std::uint16_t cipherHeaderVersion = 2;

// Every stored check value is computed over these 11 bytes: changing them
// makes every value written before unreadable ({5, 4003}). Never change them.
constexpr char checkValueMarker[] = "BrevinorCV1";
static_assert(sizeof(checkValueMarker) == 11 + 1, "the marker is 11 bytes");

struct SCipherHeader {
    std::uint16_t version = 0;
    std::uint8_t checkValue[checkValueSize] = {};
    std::uint64_t dataSize = 0;
    std::uint8_t randomBytes[headerRandomByteCount] = {};
};

// Writes the 56 stored bytes, reserved ones zero.
void storeCipherHeader(const SCipherHeader& header, std::uint8_t* out);
SCipherHeader loadCipherHeader(const std::uint8_t* in);

// Keccak-256 (the submission's padding, not FIPS 202) of a 256-byte block:
// the algorithm id (4 bytes), the data size (8) and the marker, zero-filled.
// Null out gives {5, 6}; a library exception {53, kind, 5, 4002}.
SError computeHeaderCheckValue(std::uint8_t* out, std::uint32_t algorithmId, std::uint64_t dataSize);

// Version 2, the check value, the data size and zero random bytes; on
// failure the header is left as it was.
SError makeCipherHeader(std::uint32_t algorithmId, std::uint64_t dataSize, SCipherHeader& header);

// Draws the random bytes from the operating system's generator, so that two
// encryptions of the same value differ however close together they run.
// Returns {1, Win32-style number} when the generator fails.
SErrorCode randomizeHeaderBytes(SCipherHeader& header);

} // namespace quarvel::cryptopp::internal

#pragma once
// Skein known answers from tests/data/skein, and a reference Skein built from
// Crypto++'s Threefish and the UBI definition, for the cases no published
// vector or tool covers (outputs longer than the state; Skein-256 and
// Skein-1024 around the block boundaries).

#include <cstdint>
#include <string>
#include <vector>

namespace skeintest {

using Bytes = std::vector<std::uint8_t>;

struct SkeinVector {
    int stateBits = 0;
    int outputBits = 0;
    std::string message; // the form written in the data file
    Bytes bytes;
    std::string digest; // upper-case hex
};

std::vector<SkeinVector> loadSkeinVectors();

Bytes fromHex(const std::string& hex);
std::string toHex(const Bytes& bytes);
Bytes countingUp(std::size_t count);

// Skein 1.3 of the message with any state size and output length in bits.
Bytes referenceSkein(int stateBits, std::uint64_t outputBits, const Bytes& message);

} // namespace skeintest

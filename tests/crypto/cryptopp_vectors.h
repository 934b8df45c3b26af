#pragma once
// The Crypto++ family's known answers from tests/data/hash/cryptopp_vectors.txt.

#include <cstdint>
#include <string>
#include <vector>

namespace hashtest {

struct HashVector {
    std::string name;    // catalogue name
    std::string message; // as written in the data file
    std::vector<std::uint8_t> bytes;
    std::string digest;  // upper-case hex
    std::string source;
};

std::vector<HashVector> loadCryptoppVectors();

std::vector<std::uint8_t> messageBytes(const std::string& form);

} // namespace hashtest

#pragma once
// The known answers of tests/data/cipher/blowfish_vectors.txt, written by the
// folder's make_vectors.py from OpenSSL's Blowfish and botan's Keccak.

#include <cstdint>
#include <string>
#include <vector>

namespace ciphertest {

using Bytes = std::vector<std::uint8_t>;

struct SBlockVector {
    Bytes key;
    Bytes iv; // zero for the ECB rows
    Bytes plain;
    Bytes cipher;
};

struct SCheckVector {
    std::uint64_t dataSize = 0;
    Bytes checkValue;
};

struct SKeyVector {
    std::string passPhrase;
    Bytes key;
};

struct SStreamVector {
    std::string passPhrase;
    std::string plain;
    Bytes randomBytes;
    Bytes stream;
};

struct SCipherVectors {
    std::vector<SBlockVector> ecb;
    std::vector<SBlockVector> cbc;
    std::vector<SCheckVector> checks;
    std::vector<SKeyVector> keys;
    std::vector<SStreamVector> streams;
};

// Loaded once; a missing or malformed file fails the calling test.
const SCipherVectors& cipherVectors();

Bytes fromHex(const std::string& hex);
std::string toHexText(const Bytes& bytes);
std::string asText(const Bytes& bytes);
Bytes asBytes(const std::string& text);

} // namespace ciphertest

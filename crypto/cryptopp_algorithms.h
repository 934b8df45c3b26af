#pragma once
// The one list of the Crypto++ family: which library class computes each
// algorithm id. The engines, their factory and the one-shot hash all dispatch
// through it.

#include <cryptopp/adler32.h>
#include <cryptopp/crc.h>
#include <cryptopp/keccak.h>
#include <cryptopp/md2.h>
#include <cryptopp/md4.h>
#include <cryptopp/md5.h>
#include <cryptopp/panama.h>
#include <cryptopp/ripemd.h>
#include <cryptopp/sha.h>
#include <cryptopp/tiger.h>
#include <cryptopp/whrlpool.h>

#include <cstdint>

namespace quarvel::cryptopp::internal {

template <typename H, std::int32_t Id>
struct SAlgorithm {
    using Hash = H;
    static constexpr std::int32_t id = Id;
};

// Calls visit(SAlgorithm<class, id>{}) for the member with this id and returns
// true, or returns false when the id is not one of the family's 21.
// The catalogue's "SHA3" ids are the Keccak submission (pad byte 0x01), which
// this library computes under the Keccak names; its SHA3 classes are FIPS 202.
template <typename Visitor>
bool visitAlgorithm(std::int32_t id, Visitor&& visit)
{
    switch (id) {
    case 1: visit(SAlgorithm<CryptoPP::SHA1, 1>{}); return true;
    case 10: visit(SAlgorithm<CryptoPP::SHA224, 10>{}); return true;
    case 11: visit(SAlgorithm<CryptoPP::SHA256, 11>{}); return true;
    case 12: visit(SAlgorithm<CryptoPP::SHA384, 12>{}); return true;
    case 13: visit(SAlgorithm<CryptoPP::SHA512, 13>{}); return true;
    case 20: visit(SAlgorithm<CryptoPP::Keccak_224, 20>{}); return true;
    case 21: visit(SAlgorithm<CryptoPP::Keccak_256, 21>{}); return true;
    case 22: visit(SAlgorithm<CryptoPP::Keccak_384, 22>{}); return true;
    case 23: visit(SAlgorithm<CryptoPP::Keccak_512, 23>{}); return true;
    case 30: visit(SAlgorithm<CryptoPP::Tiger, 30>{}); return true;
    case 40: visit(SAlgorithm<CryptoPP::Whirlpool, 40>{}); return true;
    case 50: visit(SAlgorithm<CryptoPP::RIPEMD128, 50>{}); return true;
    case 51: visit(SAlgorithm<CryptoPP::RIPEMD160, 51>{}); return true;
    case 52: visit(SAlgorithm<CryptoPP::RIPEMD256, 52>{}); return true;
    case 53: visit(SAlgorithm<CryptoPP::RIPEMD320, 53>{}); return true;
    case 300: visit(SAlgorithm<CryptoPP::Weak1::MD2, 300>{}); return true;
    case 301: visit(SAlgorithm<CryptoPP::Weak1::MD4, 301>{}); return true;
    case 303: visit(SAlgorithm<CryptoPP::Weak1::MD5, 303>{}); return true;
    case 304: visit(SAlgorithm<CryptoPP::Weak::PanamaHash<CryptoPP::LittleEndian>, 304>{}); return true;
    case 400: visit(SAlgorithm<CryptoPP::Adler32, 400>{}); return true;
    case 401: visit(SAlgorithm<CryptoPP::CRC32, 401>{}); return true;
    default: return false;
    }
}

} // namespace quarvel::cryptopp::internal

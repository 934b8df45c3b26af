#pragma once
// Hashes one memory buffer in a single call with a Crypto++ algorithm of the
// catalogue, chosen by its id alone. Used to turn a password into a key.

#include "foundation/errors/error_records.h"

#include <cryptopp/cryptlib.h>

#include <cstdint>
#include <vector>

namespace quarvel::cryptopp {

// Data that is null or shorter than one byte gives digest-size zero bytes, not
// the digest of the empty message. On failure out keeps what it held.
template <typename H>
SErrorCode hashBufferWith(std::vector<std::uint8_t>& out, const std::uint8_t* data, std::int32_t length)
{
    constexpr std::size_t digestSize = H::DIGESTSIZE;
    try {
        std::vector<std::uint8_t> digest(digestSize);
        if (data && length > 0) {
            H hash;
            hash.Update(data, static_cast<std::size_t>(length));
            hash.Final(digest.data());
        }
        out.swap(digest);
        return err::ok();
    } catch (const CryptoPP::Exception& e) {
        return {err::CryptoPP, static_cast<std::int32_t>(e.GetErrorType())};
    } catch (...) {
        return err::libError(err::HashUpdateFailed);
    }
}

// {5, 700} and out unchanged for an id outside the Crypto++ family (every
// Skein id among them). CRC-32 comes least significant byte first, as the
// library writes it.
SErrorCode hashBuffer(std::vector<std::uint8_t>& out, std::uint32_t algorithmId, const std::uint8_t* data,
                      std::int32_t length);

} // namespace quarvel::cryptopp

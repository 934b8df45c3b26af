/*
 * Maps a run-time algorithm id to a compile-time hash class and hashes one buffer with it.
 */
#include "crypto/one_shot_hash.h"

#include "crypto/cryptopp_algorithms.h"

#include <limits>

namespace quarvel::cryptopp {

SErrorCode hashBuffer(std::vector<std::uint8_t>& out, std::uint32_t algorithmId, const std::uint8_t* data,
                      std::int32_t length)
{
    // Refused before the signed cast, where 4294967295 would turn into -1.
    if (algorithmId > static_cast<std::uint32_t>(std::numeric_limits<std::int32_t>::max()))
        return err::libError(err::UnknownOneShotAlgorithm);
    // Remains the answer when the visitor finds no match.
    SErrorCode result = err::libError(err::UnknownOneShotAlgorithm);
    internal::visitAlgorithm(static_cast<std::int32_t>(algorithmId), [&](auto algorithm) {
        result = hashBufferWith<typename decltype(algorithm)::Hash>(out, data, length);
    });
    return result;
}

} // namespace quarvel::cryptopp

#include "crypto/cryptopp_engines.h"

#include <memory>

namespace quarvel::cryptopp {

namespace internal {

SError CGuardedHashCalculator::hashGuarded(const crypto::internal::SHashJob& job)
{
    constexpr std::int32_t otherError = CryptoPP::Exception::OTHER_ERROR;
    try {
        return hashStream(job);
    } catch (const CryptoPP::Exception& e) {
        return {err::CryptoPP, static_cast<std::int32_t>(e.GetErrorType()), err::Library, err::HashUpdateFailed};
    } catch (...) {
        return {err::CryptoPP, otherError, err::Library, err::HashUpdateFailed};
    }
}

} // namespace internal

SError CHashFactory::create(std::int32_t libraryType, std::int32_t algorithmId, crypto::IHash** out)
{
    if (!out)
        return {err::Library, err::InvalidArgument, 0, 0};
    if (libraryType != crypto::CryptoPPLibrary)
        return {err::Library, err::NotServed, 0, 0};

    std::unique_ptr<crypto::IHash> made;
    internal::visitAlgorithm(algorithmId, [&made](auto algorithm) {
        using Engine = typename internal::SEngineOf<decltype(algorithm)>::Type;
        made = std::make_unique<internal::CHash<Engine>>();
    });
    if (!made)
        return {err::Library, err::NotServed, 0, 0};
    *out = made.release();
    return {};
}

} // namespace quarvel::cryptopp

#pragma once
// The Crypto++ engine family (library type 1): one engine per algorithm over
// one library hash object, the calculator that guards the loop against the
// library's exceptions, and the factory that makes calculators by id.

#include "crypto/cryptopp_algorithms.h"
#include "crypto/hash_calculator.h"
#include "crypto/hash_interfaces.h"

#include <algorithm>
#include <array>
#include <cstdint>

namespace quarvel::cryptopp {

// The library version every engine of this family reports: 562 (Crypto++
// 5.6.2), a fixed number whichever release is installed.
constexpr std::int32_t libraryVersion = 562;

namespace internal {

template <typename H, std::int32_t Id>
class CHashEngine : public crypto::IHashEngine {
public:
    static constexpr std::int32_t algorithmId = Id;
    static constexpr std::int32_t digestSize = static_cast<std::int32_t>(H::DIGESTSIZE);

    std::int32_t getLibraryType() const override { return crypto::CryptoPPLibrary; }
    std::int32_t getAlgorithmId() const override { return Id; }
    std::int32_t getDigestSize() const override { return digestSize; }
    std::int32_t getLibraryVersion() const override { return libraryVersion; }

    SError init() override
    {
        m_hash.Restart();
        m_digest.fill(0);
        return {};
    }
    void release() override {}
    bool isInitialized() const override { return true; }

    SError update(const std::uint8_t* data, std::int32_t length) override
    {
        if (length > 0)
            m_hash.Update(data, static_cast<std::size_t>(length));
        return {};
    }

    // The library restarts the object once it has produced the digest.
    SError finish() override
    {
        m_hash.Final(m_digest.data());
        return {};
    }

    SError getDigest(std::uint8_t* out, std::int32_t outSize) const override
    {
        const SError refusal = crypto::digestOutputError(out, outSize, digestSize);
        if (err::isOk(refusal))
            copyDigest(m_digest, out);
        return refusal;
    }

protected:
    using Digest = std::array<std::uint8_t, static_cast<std::size_t>(H::DIGESTSIZE)>;
    virtual void copyDigest(const Digest& digest, std::uint8_t* out) const
    {
        std::copy(digest.begin(), digest.end(), out);
    }

private:
    Digest m_digest{};
    H m_hash;
};

// Turns the library's exceptions inside the loop into results instead of
// letting them through.
class CGuardedHashCalculator : public crypto::internal::HashCalculator {
protected:
    using HashCalculator::HashCalculator;
    SError hashGuarded(const crypto::internal::SHashJob& job) override;
};

template <typename E>
using CHash = crypto::internal::HashCalculatorOf<E, CGuardedHashCalculator>;

} // namespace internal

// The library writes the CRC least significant byte first; the digest shows
// the value most significant byte first, as CRC-32 is usually written.
class CCrc32HashEngine : public internal::CHashEngine<CryptoPP::CRC32, 401> {
protected:
    void copyDigest(const Digest& digest, std::uint8_t* out) const override
    {
        std::reverse_copy(digest.begin(), digest.end(), out);
    }
};

namespace internal {

// The engine of an algorithm of the family; only CRC-32 has its own.
template <typename Algorithm>
struct SEngineOf {
    using Type = CHashEngine<typename Algorithm::Hash, Algorithm::id>;
};
template <>
struct SEngineOf<SAlgorithm<CryptoPP::CRC32, 401>> {
    using Type = CCrc32HashEngine;
};

} // namespace internal

class CHashFactory : public crypto::IHashFactoryBase {
public:
    SError create(std::int32_t libraryType, std::int32_t algorithmId, crypto::IHash** out) override;
};

} // namespace quarvel::cryptopp

/*
 * Wraps a Crypto++ mode object behind the engine interface, with its sizes and ids fixed by
 * template arguments. The expected order is setKey, then process for each run of whole blocks,
 * then finish and release. One flag records whether a key is set: process refuses to work without
 * it, and setKey refuses to replace a key until release clears it.
 */
#pragma once
// A block-cipher engine over one Crypto++ cipher mode object. The mode is
// handed whole blocks only: it would silently drop a partial tail.

#include "crypto/cryptopp_engines.h"
#include "crypto/hash_catalogue.h"
#include "crypto/symmetric_interfaces.h"
#include "foundation/sync/sync.h"

#include <cstdint>

namespace quarvel::cryptopp::internal {

// Holds the mode object and its key state; Interface is the encryptor or
// decryptor engine interface, which differ only in their type.
template <typename Interface, typename Cipher, std::int32_t AlgId, std::int32_t KeySize, std::int32_t IvSize,
          std::int32_t BlockSize, std::int32_t Overhead>
class CSymmetricEngine : public Interface {
public:
    // Also keeps the remainder test in process from dividing by zero.
    static_assert(BlockSize > 0, "a block cipher has blocks");

    CSymmetricEngine() = default;
    CSymmetricEngine(const CSymmetricEngine&) = delete;
    CSymmetricEngine& operator=(const CSymmetricEngine&) = delete;
    ~CSymmetricEngine() override { m_keySet.set(false); }

    std::int32_t getLibraryType() const override { return crypto::CryptoPPLibrary; }
    std::int32_t getAlgorithmId() const override { return AlgId; }
    std::int32_t getKeySize() const override { return KeySize; }
    std::int32_t getIvSize() const override { return IvSize; }
    std::int32_t getBlockSize() const override { return BlockSize; }
    std::int32_t getOutputOverhead() const override { return Overhead; }
    std::int32_t getLibraryVersion() const override { return libraryVersion; }

    SError setKey(const std::uint8_t* key, std::int32_t keySize, const std::uint8_t* iv,
                  std::int32_t ivSize) override
    {
        if (!key || !iv)
            return {err::Library, err::NullPointer, 0, 0};
        if (keySize != KeySize)
            return {err::Library, err::WrongKeySize, 0, 0};
        if (ivSize != IvSize)
            return {err::Library, err::WrongIvSize, 0, 0};
        // Rekeying would restart the mode in the middle of a stream, so release has to come first.
        if (isKeySet())
            return {err::Library, err::KeyAlreadySet, 0, 0};
        m_cipher.SetKeyWithIV(key, static_cast<std::size_t>(keySize), iv, static_cast<std::size_t>(ivSize));
        // Set only once SetKeyWithIV has returned; if that call throws, the engine still counts as
        // having no key.
        m_keySet.set(true);
        return {};
    }

    void release() override { m_keySet.set(false); }
    bool isKeySet() const override { return m_keySet.get(); }

    SError process(const std::uint8_t* in, std::int32_t inSize, std::uint8_t* out, std::int32_t outSize,
                   std::int32_t* written) override
    {
        if (!isKeySet())
            return {err::Library, err::NotInitialised, 0, 0};
        // Empty input counts as success and leaves *written untouched, so a caller that reads it
        // must set it beforehand.
        if (!in || inSize < 1)
            return {};
        if (!out || outSize == 0)
            return {err::Library, err::NullOutputBuffer, 0, 0};
        // A negative outSize passes the zero test above but fails here, because inSize is at least
        // 1 by now.
        if (outSize < inSize)
            return {err::Library, err::OutputSmallerThanInput, 0, 0};
        // With 16-byte blocks, 48 bytes pass, while 40 leave a remainder of 8 and are refused
        // before the mode object sees them.
        if (inSize % BlockSize != 0)
            return {err::Library, err::InvalidArgument, 0, 0};
        // Crypto++ takes the output first. The mode object keeps its chaining state between calls,
        // so successive calls continue one stream and must come in order.
        m_cipher.ProcessData(out, in, static_cast<std::size_t>(inSize));
        if (written)
            *written = inSize;
        return {};
    }

    // Nothing is held back: process has already written the output for all the input it accepted,
    // and no padding is added here.
    SError finish() override { return {}; }

private:
    Cipher m_cipher;
    // Mutable so that the const isKeySet can read it.
    mutable sync::LockedFlag m_keySet{false};
};

// The direction comes from Cipher alone, as the base makes the same calls for both; pass a
// Crypto++ encryption mode here.
template <typename Cipher, std::int32_t AlgId, std::int32_t KeySize, std::int32_t IvSize, std::int32_t BlockSize,
          std::int32_t Overhead>
class CSymmetricEncryptorEngine
    : public CSymmetricEngine<crypto::ISymmetricEncryptorEngine, Cipher, AlgId, KeySize, IvSize, BlockSize, Overhead> {
};

// Needs the decryption mode of the same cipher, with the same key, IV and block sizes as its
// encryptor.
template <typename Cipher, std::int32_t AlgId, std::int32_t KeySize, std::int32_t IvSize, std::int32_t BlockSize,
          std::int32_t Overhead>
class CSymmetricDecryptorEngine
    : public CSymmetricEngine<crypto::ISymmetricDecryptorEngine, Cipher, AlgId, KeySize, IvSize, BlockSize, Overhead> {
};

} // namespace quarvel::cryptopp::internal

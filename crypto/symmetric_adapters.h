/*
 * Encrypts or decrypts from an input to an output stream with a raw key or a password. The raw-key
 * overloads call one another until the longest one packs its arguments into a job and hands it to
 * runEncrypt or runDecrypt with the engine, run state and clock. The password overloads go
 * straight to their longest form, which derives a key, calls the longest raw-key form and wipes
 * the key. Progress, running and cancel flags live in the shared base, so they can be queried or
 * set through the adapter during a run.
 */
#pragma once
// The cipher adapters: each owns one engine and runs it over a pair of
// streams. The shorter forms fill in a zero IV, the default buffer and
// progress interval, and for the password forms the key's digest.

#include "crypto/cipher_run.h"
#include "crypto/symmetric_interfaces.h"

#include <cstdint>

namespace quarvel::cryptopp::internal {

// What the encryptor and decryptor share: the engine, the run state, the
// clock for progress, and the identity operations.
template <typename Engine, typename Interface>
class CSymmetricAdapterBase : public Interface {
public:
    CSymmetricAdapterBase(const CSymmetricAdapterBase&) = delete;
    CSymmetricAdapterBase& operator=(const CSymmetricAdapterBase&) = delete;
    // The body runs before the members are destroyed, so m_engine is still alive when it is
    // released.
    ~CSymmetricAdapterBase() override { m_engine.release(); }

    std::int32_t getLibraryType() const override { return m_engine.getLibraryType(); }
    std::int32_t getAlgorithmId() const override { return m_engine.getAlgorithmId(); }
    std::int32_t getKeySize() const override { return m_engine.getKeySize(); }
    std::int32_t getIvSize() const override { return m_engine.getIvSize(); }
    bool isRunning() const override { return m_state.running.get(); }
    float getProgress() const override { return m_state.progress.get(); }
    // Only raises a flag in the run state. It neither waits for the run to end nor touches the
    // engine, so use isRunning to learn whether a run is still going.
    void cancel() override { m_state.cancel.set(true); }

    // The length comes from the engine, so the result has the exact size the engine reports: an IV
    // size of 16 gives sixteen zero bytes, and a size of 0 gives an empty vector.
    crypto::ByteVector makeZeroIv() const
    {
        return crypto::ByteVector(static_cast<std::size_t>(m_engine.getIvSize()), 0);
    }

protected:
    // Keeps a reference to the clock, not a copy, so the clock passed in must outlive the adapter.
    explicit CSymmetricAdapterBase(const platform::IClock& clock) : m_clock(clock) {}

    Engine m_engine;
    // Mutable so that the const queries isRunning and getProgress can read flags that a run
    // changes.
    mutable SCipherRunState m_state;
    const platform::IClock& m_clock;
};

template <typename Engine>
class CSymmetricEncryptor : public CSymmetricAdapterBase<Engine, crypto::ISymmetricEncryptor> {
    using Base = CSymmetricAdapterBase<Engine, crypto::ISymmetricEncryptor>;

public:
    using typename crypto::ISymmetricEncryptor::InputStream;
    using typename crypto::ISymmetricEncryptor::OutputStream;

    explicit CSymmetricEncryptor(const platform::IClock& clock = platform::systemClock()) : Base(clock) {}

    SError encrypt(InputStream* in, OutputStream* out, const crypto::ByteVector& key, bool randomizeHeader,
                   crypto::IHashCallback* callback, void* userData) override
    {
        // The temporary IV lives until this whole return expression is done, so the reference
        // stays valid through the nested calls.
        return encrypt(in, out, key, this->makeZeroIv(), randomizeHeader, callback, userData);
    }

    SError encrypt(InputStream* in, OutputStream* out, const crypto::ByteVector& key, const crypto::ByteVector& iv,
                   bool randomizeHeader, crypto::IHashCallback* callback, void* userData) override
    {
        return encrypt(in, out, key, iv, defaultCipherBufferSize, defaultCipherProgressIntervalMs, randomizeHeader,
                       callback, userData);
    }

    SError encrypt(InputStream* in, OutputStream* out, const crypto::ByteVector& key, const crypto::ByteVector& iv,
                   std::uint32_t bufferSize, std::uint32_t progressIntervalMs, bool randomizeHeader,
                   crypto::IHashCallback* callback, void* userData) override
    {
        // The job carries the addresses of key and iv rather than copies, so both must stay alive
        // and unchanged until runEncrypt returns. The values are positional: their order has to
        // match the job type's fields.
        return runEncrypt(this->m_engine, this->m_state, this->m_clock,
                          {in, out, &key, &iv, bufferSize, progressIntervalMs, randomizeHeader, callback, userData});
    }

    SError encryptWithPassword(InputStream* in, OutputStream* out, const char* password, bool randomizeHeader,
                               crypto::IHashCallback* callback, void* userData) override
    {
        // The digest is chosen from the key size, so the same engine parameters give the same hash
        // id here and in the decryptor. That keeps the two short password forms compatible;
        // changing the choice on one side only would derive different keys.
        return encryptWithPassword(in, out, password, passwordHashFor(this->getKeySize()), this->makeZeroIv(),
                                   defaultCipherBufferSize, defaultCipherProgressIntervalMs, randomizeHeader,
                                   callback, userData);
    }

    SError encryptWithPassword(InputStream* in, OutputStream* out, const char* password, std::uint32_t hashAlgId,
                               bool randomizeHeader, crypto::IHashCallback* callback, void* userData) override
    {
        // A caller who names the digest here must name the same one when decrypting, since it
        // decides the key bytes.
        return encryptWithPassword(in, out, password, hashAlgId, this->makeZeroIv(), defaultCipherBufferSize,
                                   defaultCipherProgressIntervalMs, randomizeHeader, callback, userData);
    }

    SError encryptWithPassword(InputStream* in, OutputStream* out, const char* password, std::uint32_t hashAlgId,
                               const crypto::ByteVector& iv, std::uint32_t bufferSize,
                               std::uint32_t progressIntervalMs, bool randomizeHeader,
                               crypto::IHashCallback* callback, void* userData) override
    {
        // The derived key exists only in this local vector, and encrypt takes it by reference, so
        // it must not be wiped before encrypt has returned.
        crypto::ByteVector key;
        SError result = passwordKey(key, password, hashAlgId, this->getKeySize());
        // A failed derivation skips the run, and its error is what the caller gets. In that case
        // encrypt is not entered and the streams are not handed on.
        if (err::isOk(result))
            result = encrypt(in, out, key, iv, bufferSize, progressIntervalMs, randomizeHeader, callback, userData);
        // Reached after a failed derivation and after a failed run as well as after success, which
        // is why the error is kept in result instead of being returned early.
        wipeKey(key);
        return result;
    }
};

template <typename Engine>
class CSymmetricDecryptor : public CSymmetricAdapterBase<Engine, crypto::ISymmetricDecryptor> {
    using Base = CSymmetricAdapterBase<Engine, crypto::ISymmetricDecryptor>;

public:
    using typename crypto::ISymmetricDecryptor::InputStream;
    using typename crypto::ISymmetricDecryptor::OutputStream;

    explicit CSymmetricDecryptor(const platform::IClock& clock = platform::systemClock()) : Base(clock) {}

    SError decrypt(InputStream* in, OutputStream* out, const crypto::ByteVector& key,
                   crypto::IHashCallback* callback, void* userData) override
    {
        // Matches the short encrypt form, which also uses a zero IV. Data encrypted under another
        // IV needs the overload that takes one.
        return decrypt(in, out, key, this->makeZeroIv(), callback, userData);
    }

    SError decrypt(InputStream* in, OutputStream* out, const crypto::ByteVector& key, const crypto::ByteVector& iv,
                   crypto::IHashCallback* callback, void* userData) override
    {
        return decrypt(in, out, key, iv, defaultCipherBufferSize, defaultCipherProgressIntervalMs, callback,
                       userData);
    }

    SError decrypt(InputStream* in, OutputStream* out, const crypto::ByteVector& key, const crypto::ByteVector& iv,
                   std::uint32_t bufferSize, std::uint32_t progressIntervalMs, crypto::IHashCallback* callback,
                   void* userData) override
    {
        // The false sits where encrypt passes randomizeHeader; decryption offers its callers no
        // such choice. As in encrypt, key and iv go in by address and must outlive the call.
        return runDecrypt(this->m_engine, this->m_state, this->m_clock,
                          {in, out, &key, &iv, bufferSize, progressIntervalMs, false, callback, userData});
    }

    SError decryptWithPassword(InputStream* in, OutputStream* out, const char* password,
                               crypto::IHashCallback* callback, void* userData) override
    {
        // Repeats the choices of the short encryptWithPassword: digest by key size and zero IV.
        // The buffer size and progress interval are the same defaults too.
        return decryptWithPassword(in, out, password, passwordHashFor(this->getKeySize()), this->makeZeroIv(),
                                   defaultCipherBufferSize, defaultCipherProgressIntervalMs, callback, userData);
    }

    SError decryptWithPassword(InputStream* in, OutputStream* out, const char* password, std::uint32_t hashAlgId,
                               crypto::IHashCallback* callback, void* userData) override
    {
        return decryptWithPassword(in, out, password, hashAlgId, this->makeZeroIv(), defaultCipherBufferSize,
                                   defaultCipherProgressIntervalMs, callback, userData);
    }

    SError decryptWithPassword(InputStream* in, OutputStream* out, const char* password, std::uint32_t hashAlgId,
                               const crypto::ByteVector& iv, std::uint32_t bufferSize,
                               std::uint32_t progressIntervalMs, crypto::IHashCallback* callback,
                               void* userData) override
    {
        // Mirrors encryptWithPassword step by step: the password, hashAlgId and key size must
        // equal those used to encrypt, or passwordKey yields another key.
        crypto::ByteVector key;
        SError result = passwordKey(key, password, hashAlgId, this->getKeySize());
        if (err::isOk(result))
            result = decrypt(in, out, key, iv, bufferSize, progressIntervalMs, callback, userData);
        // Kept after the run and outside the condition, so a derivation or decryption error does
        // not skip it.
        wipeKey(key);
        return result;
    }
};

} // namespace quarvel::cryptopp::internal

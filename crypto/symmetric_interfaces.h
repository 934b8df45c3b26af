#pragma once
// The contracts of the block-cipher components: an engine holds one keyed
// cipher and transforms whole blocks, continuing its chain from call to call;
// an adapter owns an engine and runs it over a pair of byte streams with the
// hashing callbacks for start, progress and end.

#include "crypto/hash_interfaces.h"
#include "foundation/errors/error_records.h"
#include "foundation/io/streams.h"

#include <cstdint>
#include <vector>

namespace quarvel::crypto {

using ByteVector = std::vector<std::uint8_t>;

// The encryptor and decryptor engines have the same operations but are
// distinct types, so that an encryptor is never handed a decryption engine.
template <typename Direction>
class ISymmetricEngine {
public:
    virtual ~ISymmetricEngine() = default;

    virtual std::int32_t getLibraryType() const = 0;
    virtual std::int32_t getAlgorithmId() const = 0;
    virtual std::int32_t getKeySize() const = 0;
    virtual std::int32_t getIvSize() const = 0;
    virtual std::int32_t getBlockSize() const = 0;
    virtual std::int32_t getOutputOverhead() const = 0;
    virtual std::int32_t getLibraryVersion() const = 0;

    // Refuses a second key until release(); each key starts a fresh chain from the IV.
    virtual SError setKey(const std::uint8_t* key, std::int32_t keySize, const std::uint8_t* iv,
                          std::int32_t ivSize) = 0;
    virtual void release() = 0;
    virtual bool isKeySet() const = 0;
    // inSize must be a whole number of blocks; *written (when given) receives inSize.
    virtual SError process(const std::uint8_t* in, std::int32_t inSize, std::uint8_t* out, std::int32_t outSize,
                           std::int32_t* written) = 0;
    virtual SError finish() = 0;
};

struct SEncryptDirection {};
struct SDecryptDirection {};
using ISymmetricEncryptorEngine = ISymmetricEngine<SEncryptDirection>;
using ISymmetricDecryptorEngine = ISymmetricEngine<SDecryptDirection>;

// What the encryptor and decryptor adapters share: their engine's identity
// and their run state. One run at a time per adapter; cancel, isRunning and
// getProgress may be called from any thread. Callbacks arrive on the thread
// that runs.
class ISymmetricRun {
public:
    using InputStream = io::internal::IIStream<char>;
    using OutputStream = io::internal::IOStream<char>;

    virtual ~ISymmetricRun() = default;

    virtual std::int32_t getLibraryType() const = 0;
    virtual std::int32_t getAlgorithmId() const = 0;
    virtual std::int32_t getKeySize() const = 0;
    virtual std::int32_t getIvSize() const = 0;
    virtual bool isRunning() const = 0;
    virtual float getProgress() const = 0;
};

class ISymmetricEncryptor : public ISymmetricRun {
public:
    virtual SError encrypt(InputStream* in, OutputStream* out, const ByteVector& key, bool randomizeHeader,
                           IHashCallback* callback, void* userData) = 0;
    virtual SError encrypt(InputStream* in, OutputStream* out, const ByteVector& key, const ByteVector& iv,
                           bool randomizeHeader, IHashCallback* callback, void* userData) = 0;
    virtual SError encrypt(InputStream* in, OutputStream* out, const ByteVector& key, const ByteVector& iv,
                           std::uint32_t bufferSize, std::uint32_t progressIntervalMs, bool randomizeHeader,
                           IHashCallback* callback, void* userData) = 0;
    virtual SError encryptWithPassword(InputStream* in, OutputStream* out, const char* password,
                                       bool randomizeHeader, IHashCallback* callback, void* userData) = 0;
    virtual SError encryptWithPassword(InputStream* in, OutputStream* out, const char* password,
                                       std::uint32_t hashAlgId, bool randomizeHeader, IHashCallback* callback,
                                       void* userData) = 0;
    virtual SError encryptWithPassword(InputStream* in, OutputStream* out, const char* password,
                                       std::uint32_t hashAlgId, const ByteVector& iv, std::uint32_t bufferSize,
                                       std::uint32_t progressIntervalMs, bool randomizeHeader,
                                       IHashCallback* callback, void* userData) = 0;
    // Ends a running run before its next chunk with {5, 1004, 0, 0}.
    virtual void cancel() = 0;
};

class ISymmetricDecryptor : public ISymmetricRun {
public:
    virtual SError decrypt(InputStream* in, OutputStream* out, const ByteVector& key, IHashCallback* callback,
                           void* userData) = 0;
    virtual SError decrypt(InputStream* in, OutputStream* out, const ByteVector& key, const ByteVector& iv,
                           IHashCallback* callback, void* userData) = 0;
    virtual SError decrypt(InputStream* in, OutputStream* out, const ByteVector& key, const ByteVector& iv,
                           std::uint32_t bufferSize, std::uint32_t progressIntervalMs, IHashCallback* callback,
                           void* userData) = 0;
    virtual SError decryptWithPassword(InputStream* in, OutputStream* out, const char* password,
                                       IHashCallback* callback, void* userData) = 0;
    virtual SError decryptWithPassword(InputStream* in, OutputStream* out, const char* password,
                                       std::uint32_t hashAlgId, IHashCallback* callback, void* userData) = 0;
    virtual SError decryptWithPassword(InputStream* in, OutputStream* out, const char* password,
                                       std::uint32_t hashAlgId, const ByteVector& iv, std::uint32_t bufferSize,
                                       std::uint32_t progressIntervalMs, IHashCallback* callback,
                                       void* userData) = 0;
    virtual void cancel() = 0;
};

} // namespace quarvel::crypto

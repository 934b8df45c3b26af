#pragma once
// The contracts every hashing component rests on: an engine is one algorithm,
// a calculator drives one engine over a stream, a factory makes calculators for
// one library type, and the callbacks carry a running calculation's news.

#include "crypto/hash_catalogue.h"
#include "foundation/errors/error_records.h"
#include "foundation/io/streams.h"

#include <cstdint>
#include <string>

namespace quarvel::crypto {

// Digest sizes of every engine fit in this many bytes (Skein1024-1024).
constexpr std::int32_t maxDigestSize = 128;
constexpr std::int32_t defaultBlockSize = 32768;
constexpr std::int32_t defaultProgressIntervalMs = 400;

// The tests every digest copy makes of its output, in this order: {5, 6} for
// a null out, {5, 10} for one smaller than the digest; success otherwise.
inline SError digestOutputError(const void* out, std::int32_t outSize, std::int32_t digestSize)
{
    if (!out)
        return {err::Library, err::NullPointer, 0, 0};
    if (outSize < digestSize)
        return {err::Library, err::BufferTooSmall, 0, 0};
    return {};
}

class IHashEngine {
public:
    virtual ~IHashEngine() = default;

    virtual std::int32_t getLibraryType() const = 0;
    virtual std::int32_t getAlgorithmId() const = 0;
    virtual std::int32_t getDigestSize() const = 0;
    virtual std::int32_t getLibraryVersion() const = 0;

    // Starts a new message and clears the digest buffer.
    virtual SError init() = 0;
    // Ends a calculation; called after every one, also a failed or canceled one.
    virtual void release() = 0;
    virtual bool isInitialized() const = 0;
    virtual SError update(const std::uint8_t* data, std::int32_t length) = 0;
    virtual SError finish() = 0;
    virtual SError getDigest(std::uint8_t* out, std::int32_t outSize) const = 0;
};

class IHashProgressCallback {
public:
    virtual ~IHashProgressCallback() = default;

    virtual void onHashProgress(std::int64_t processed, float percent, void* user) = 0;
};

// Called on the calculating thread: onHashStarted once, onHashProgress zero or
// more times, onHashFinished once. An implementation that touches the user
// interface must pass the news on to its own thread.
class IHashCallback : public IHashProgressCallback {
public:
    virtual void onHashStarted(void* user) = 0;
    virtual void onHashFinished(bool canceled, const SError& error, void* user) = 0;
};

class IHash {
public:
    using InputStream = io::internal::IIStream<char>;

    virtual ~IHash() = default;

    virtual std::int32_t getLibraryType() const = 0;
    virtual std::int32_t getAlgorithmId() const = 0;
    virtual std::int32_t getDigestSize() const = 0;
    virtual bool isRunning() const = 0;
    virtual float getProgress() const = 0;

    virtual SError calculate(InputStream* stream) = 0;
    virtual SError calculate(InputStream* stream, IHashCallback* callback) = 0;
    virtual SError calculate(InputStream* stream, std::int32_t blockSize, std::int32_t progressIntervalMs,
                             IHashCallback* callback) = 0;
    virtual SError calculate(InputStream* stream, std::int32_t blockSize, std::int32_t progressIntervalMs,
                             IHashCallback* callback, void* user) = 0;

    // Callable from any thread; the running calculation stops before its next block.
    virtual void cancel() = 0;

    virtual SError getHash(std::uint8_t* out, std::int32_t outSize) const = 0;
    // Upper-case hexadecimal, two digits a byte.
    virtual SError getHash(std::u16string& text) const = 0;
    virtual SError getHash(std::string& text) const = 0;
};

class IHashFactoryBase {
public:
    virtual ~IHashFactoryBase() = default;

    // On success *out is a new calculator that the caller owns.
    virtual SError create(std::int32_t libraryType, std::int32_t algorithmId, IHash** out) = 0;
};

} // namespace quarvel::crypto

#include "crypto/cipher_run.h"

#include "crypto/cipher_header.h"
#include "crypto/one_shot_hash.h"

#include <cryptopp/misc.h>
#include <cryptopp/secblock.h>

#include <algorithm>
#include <cstring>
#include <limits>

namespace quarvel::cryptopp::internal {

using err::isOk;

namespace {

SError libFailure(std::int32_t code)
{
    return {err::Library, code, 0, 0};
}

SError inputFailed(const crypto::ISymmetricRun::InputStream& in)
{
    const SErrorCode cause = in.lastError();
    return {err::Library, err::InputStreamFailed, cause.type, cause.code};
}

struct SChunkSizes {
    std::int32_t block = 0;
    std::int32_t chunk = 0;  // bytes taken from the input per step
    std::int32_t buffer = 0; // bytes of each work buffer
};

// At least one header and whole blocks; never more than a 32-bit count carries.
template <typename Engine>
SChunkSizes chunkSizes(const Engine& engine, std::uint32_t bufferSize)
{
    const std::int32_t overhead = engine.getOutputOverhead();
    const auto block = static_cast<std::uint64_t>(engine.getBlockSize());
    std::uint64_t chunk = std::max<std::uint64_t>(bufferSize, cipherHeaderSize);
    if (chunk % block != 0)
        chunk = (std::max<std::uint64_t>(cipherHeaderSize / block + 1, chunk / block) + 1) * block;
    const auto largest = static_cast<std::uint64_t>(std::numeric_limits<std::int32_t>::max() - overhead);
    chunk = std::min(chunk, largest / block * block);
    const auto chunkSize = static_cast<std::int32_t>(chunk);
    return {static_cast<std::int32_t>(block), chunkSize, chunkSize + overhead};
}

std::int32_t roundToBlocks(std::int32_t count, std::int32_t blockSize)
{
    return count % blockSize == 0 ? count : (count / blockSize + 1) * blockSize;
}

// Fills exactly `count` bytes however the stream splits them, so no short
// read ever leaves a gap of padding inside the data. A read that delivers
// nothing before the announced end fails like a failed read.
SError readFully(crypto::ISymmetricRun::InputStream& in, std::uint8_t* buffer, std::int32_t count)
{
    std::int32_t filled = 0;
    while (filled < count) {
        std::uint32_t got = 0;
        const std::int32_t wanted = count - filled;
        if (!in.read(buffer + filled, wanted, &got) || got == 0 || got > static_cast<std::uint32_t>(wanted))
            return inputFailed(in);
        filled += static_cast<std::int32_t>(got);
    }
    return {};
}

// A stream that takes fewer bytes than offered has lost data: the run stops.
SError writeAll(crypto::ISymmetricRun::OutputStream& out, const std::uint8_t* data, std::int32_t count)
{
    const std::int32_t written = out.write(data, count);
    if (written == count)
        return {};
    if (written == 0) {
        const SErrorCode cause = out.lastError();
        return {err::Library, err::OutputStreamFailed, cause.type, cause.code};
    }
    return libFailure(err::OutputStreamFailed);
}

// At most one report per interval, measured between tick differences so the
// wrap of the tick is harmless; the clock is read only for a callback.
class ProgressReporter {
public:
    ProgressReporter(const SCipherJob& job, SCipherRunState& state, const platform::IClock& clock,
                     std::int64_t total)
        : m_job(job), m_state(state), m_clock(clock), m_total(total)
    {
    }

    void afterChunk(std::int64_t processed)
    {
        if (!m_job.callback)
            return;
        const platform::Tick now = m_clock.tickCount();
        if (m_state.cancel.get())
            return;
        if (static_cast<platform::Tick>(now - m_lastTick) <= m_job.progressIntervalMs)
            return;
        m_lastTick = now;
        processed = std::max<std::int64_t>(processed, 0);
        const float percent = static_cast<float>(processed) * 100.0f / static_cast<float>(m_total);
        m_job.callback->onHashProgress(processed, percent, m_job.userData);
    }

private:
    const SCipherJob& m_job;
    SCipherRunState& m_state;
    const platform::IClock& m_clock;
    std::int64_t m_total;
    platform::Tick m_lastTick = 0;
};

// Work buffers that are wiped when they go: they hold plain text.
struct SWorkBuffers {
    explicit SWorkBuffers(const SChunkSizes& sizes)
        : input(static_cast<std::size_t>(sizes.buffer)), output(static_cast<std::size_t>(sizes.buffer))
    {
    }
    CryptoPP::SecByteBlock input;
    CryptoPP::SecByteBlock output;
};

class RunningScope {
public:
    explicit RunningScope(SCipherRunState& state) : m_state(state) {}
    ~RunningScope() { m_state.running.set(false); }
    RunningScope(const RunningScope&) = delete;
    RunningScope& operator=(const RunningScope&) = delete;

private:
    SCipherRunState& m_state;
};

template <typename Engine>
SError setJobKey(Engine& engine, const SCipherJob& job)
{
    return engine.setKey(job.key->data(), static_cast<std::int32_t>(job.key->size()), job.iv->data(),
                         static_cast<std::int32_t>(job.iv->size()));
}

// What both streams begin with: an empty input is nothing to do and one
// shorter than `shortest` is refused, before the job's key is set and the
// work buffers are made for `body` (the input's size, the chunk sizes and
// the buffers).
template <typename Engine, typename Body>
SError startStream(Engine& engine, const SCipherJob& job, std::int64_t shortest, Body body)
{
    const std::int64_t size = job.in->size();
    if (size <= 0)
        return {};
    if (size < shortest)
        return libFailure(err::InputShorterThanHeader);
    const SError keyed = setJobKey(engine, job);
    if (!isOk(keyed))
        return keyed;
    const SChunkSizes sizes = chunkSizes(engine, job.bufferSize);
    SWorkBuffers buffers(sizes);
    return body(size, sizes, buffers);
}

// The checks that refuse a job before anything changes, then the run state,
// the callbacks around the stream and the translation of exceptions.
template <typename Engine, typename Stream>
SError guardedRun(Engine& engine, SCipherRunState& state, const platform::IClock& clock, const SCipherJob& job,
                  std::int32_t exceptionCode, std::int64_t shortest, Stream stream)
{
    if (!job.in)
        return libFailure(err::NoInputStream);
    if (!job.out)
        return libFailure(err::NoOutputStream);
    if (job.bufferSize < 8)
        return libFailure(err::CipherBufferTooSmall);
    if (!job.key || static_cast<std::int64_t>(job.key->size()) != engine.getKeySize())
        return libFailure(err::WrongKeySize);
    if (!job.iv || static_cast<std::int64_t>(job.iv->size()) != engine.getIvSize())
        return libFailure(err::WrongIvSize);
    if (!sync::internal::setIfClear(state.running))
        return libFailure(err::AlreadyRunning);

    RunningScope running(state);
    state.cancel.set(false);
    state.progress.set(0.0f);
    if (job.callback)
        job.callback->onHashStarted(job.userData);

    SError result;
    try {
        result = startStream(engine, job, shortest,
                             [&](std::int64_t size, const SChunkSizes& sizes, SWorkBuffers& buffers) {
                                 return stream(engine, state, clock, job, size, sizes, buffers);
                             });
    } catch (const CryptoPP::Exception& e) {
        result = {err::CryptoPP, static_cast<std::int32_t>(e.GetErrorType()), err::Library, exceptionCode};
    } catch (...) {
        result = {err::CryptoPP, CryptoPP::Exception::OTHER_ERROR, err::Library, exceptionCode};
    }
    engine.release();
    if (job.callback)
        job.callback->onHashFinished(state.cancel.get(), result, job.userData);
    return result;
}

SError encryptStream(crypto::ISymmetricEncryptorEngine& engine, SCipherRunState& state,
                     const platform::IClock& clock, const SCipherJob& job, std::int64_t size, const SChunkSizes& sizes,
                     SWorkBuffers& buffers)
{
    const std::int32_t block = sizes.block;
    SCipherHeader header;
    SError result = makeCipherHeader(static_cast<std::uint32_t>(engine.getAlgorithmId()),
                                     static_cast<std::uint64_t>(size), header);
    if (!isOk(result))
        return result;
    if (job.randomizeHeader) {
        const SErrorCode random = randomizeHeaderBytes(header);
        if (!isOk(random))
            return {random.type, random.code, err::Library, err::EncryptException};
    }
    if (state.cancel.get())
        return libFailure(err::Canceled);

    // Bytes of the input taken, and bytes written, header and padding included.
    std::int64_t consumed = 0;
    std::int64_t written = 0;
    // Encrypts `filled` bytes of the input buffer, zero-padded to whole blocks.
    const auto encryptChunk = [&](std::int32_t filled) -> SError {
        const std::int32_t rounded = roundToBlocks(filled, block);
        std::memset(buffers.input.data() + filled, 0, static_cast<std::size_t>(rounded - filled));
        std::int32_t produced = 0;
        SError step = engine.process(buffers.input.data(), rounded, buffers.output.data(), sizes.buffer, &produced);
        if (isOk(step))
            step = writeAll(*job.out, buffers.output.data(), produced);
        if (isOk(step))
            written += produced;
        return step;
    };

    storeCipherHeader(header, buffers.input.data());
    std::int32_t count = static_cast<std::int32_t>(std::min<std::int64_t>(sizes.chunk - cipherHeaderSize, size));
    result = readFully(*job.in, buffers.input.data() + cipherHeaderSize, count);
    if (isOk(result))
        result = encryptChunk(cipherHeaderSize + count);
    if (!isOk(result))
        return result;
    consumed = count;

    ProgressReporter progress(job, state, clock, size);
    while (consumed < size) {
        if (state.cancel.get())
            return libFailure(err::Canceled);
        count = static_cast<std::int32_t>(std::min<std::int64_t>(sizes.chunk, size - consumed));
        result = readFully(*job.in, buffers.input.data(), count);
        if (isOk(result))
            result = encryptChunk(count);
        if (!isOk(result))
            return result;
        consumed += count;
        progress.afterChunk(written - cipherHeaderSize);
    }
    return {};
}

// Where the real data lies in the encrypted stream, from a checked header.
struct SDataLayout {
    std::int64_t dataEnd = 0;  // header and data
    std::int64_t blockEnd = 0; // header, data and padding: what was encrypted
};

SError decryptStream(crypto::ISymmetricDecryptorEngine& engine, SCipherRunState& state,
                     const platform::IClock& clock, const SCipherJob& job, std::int64_t size, const SChunkSizes& sizes,
                     SWorkBuffers& buffers)
{
    const std::int32_t block = sizes.block;
    std::int32_t count = static_cast<std::int32_t>(std::min<std::int64_t>(sizes.chunk, size));
    SError result = readFully(*job.in, buffers.input.data(), count);
    if (isOk(result))
        result = engine.process(buffers.input.data(), cipherHeaderSize, buffers.output.data(), sizes.buffer, nullptr);
    if (!isOk(result))
        return result;

    const SCipherHeader header = loadCipherHeader(buffers.output.data());
    std::uint8_t expected[checkValueSize] = {};
    result = computeHeaderCheckValue(expected, static_cast<std::uint32_t>(engine.getAlgorithmId()), header.dataSize);
    if (!isOk(result))
        return result;
    if (std::memcmp(expected, header.checkValue, checkValueSize) != 0)
        return libFailure(err::CheckValueDiffers);
    if (header.dataSize > static_cast<std::uint64_t>(size - cipherHeaderSize))
        return libFailure(err::InputShorterThanStoredSize);
    SDataLayout layout;
    layout.dataEnd = cipherHeaderSize + static_cast<std::int64_t>(header.dataSize);
    layout.blockEnd = (layout.dataEnd + block - 1) / block * block;
    // Cut inside the last block: its data cannot be decrypted.
    if (layout.blockEnd > size)
        return libFailure(err::InputShorterThanStoredSize);
    // Nothing to write: an empty value is stored as an empty stream, never as a header alone.
    if (header.dataSize == 0)
        return libFailure(err::OutputStreamFailed);

    // Decrypts the blocks of the chunk at `start` that lie before the padding's
    // end, from `from` bytes into it, and writes the data bytes among them.
    const auto decryptChunk = [&](std::int64_t start, std::int32_t length, std::int32_t from) -> SError {
        const auto blocksEnd = static_cast<std::int32_t>(std::min<std::int64_t>(length, layout.blockEnd - start));
        SError step;
        if (blocksEnd > from)
            step = engine.process(buffers.input.data() + from, blocksEnd - from, buffers.output.data() + from,
                                  sizes.buffer - from, nullptr);
        const std::int64_t dataFrom = std::max<std::int64_t>(start, cipherHeaderSize);
        const std::int64_t dataTo = std::min<std::int64_t>(start + length, layout.dataEnd);
        if (isOk(step) && dataTo > dataFrom)
            step = writeAll(*job.out, buffers.output.data() + (dataFrom - start),
                            static_cast<std::int32_t>(dataTo - dataFrom));
        return step;
    };

    result = decryptChunk(0, count, cipherHeaderSize);
    if (!isOk(result))
        return result;
    std::int64_t consumed = count;

    ProgressReporter progress(job, state, clock, size);
    while (consumed < size) {
        if (state.cancel.get())
            return libFailure(err::Canceled);
        // Trailing blocks beyond the chunk that ends the data: not this format.
        if (consumed >= layout.blockEnd)
            return libFailure(err::OutputStreamFailed);
        count = static_cast<std::int32_t>(std::min<std::int64_t>(sizes.chunk, size - consumed));
        result = readFully(*job.in, buffers.input.data(), count);
        if (isOk(result))
            result = decryptChunk(consumed, count, 0);
        if (!isOk(result))
            return result;
        consumed += count;
        progress.afterChunk(consumed);
    }
    return {};
}

} // namespace

SError runEncrypt(crypto::ISymmetricEncryptorEngine& engine, SCipherRunState& state, const platform::IClock& clock,
                  const SCipherJob& job)
{
    return guardedRun(engine, state, clock, job, err::EncryptException, 0, encryptStream);
}

SError runDecrypt(crypto::ISymmetricDecryptorEngine& engine, SCipherRunState& state, const platform::IClock& clock,
                  const SCipherJob& job)
{
    return guardedRun(engine, state, clock, job, err::DecryptException, cipherHeaderSize, decryptStream);
}

std::uint32_t passwordHashFor(std::int32_t keySize)
{
    if (keySize <= 28)
        return 20;
    if (keySize <= 32)
        return 21;
    if (keySize <= 48)
        return 22;
    return 23;
}

SError passwordKey(crypto::ByteVector& key, const char* password, std::uint32_t hashAlgId, std::int32_t keySize)
{
    const std::size_t length = password ? std::strlen(password) : 0;
    if (length > static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max()))
        return {err::Library, err::InvalidArgument, err::Library, err::PasswordHashFailed};
    crypto::ByteVector digest;
    const SErrorCode hashed = hashBuffer(digest, hashAlgId, reinterpret_cast<const std::uint8_t*>(password),
                                         static_cast<std::int32_t>(length));
    if (!isOk(hashed))
        return {hashed.type, hashed.code, err::Library, err::PasswordHashFailed};
    if (static_cast<std::int64_t>(digest.size()) > keySize) {
        CryptoPP::SecureWipeBuffer(digest.data() + keySize, digest.size() - static_cast<std::size_t>(keySize));
        digest.resize(static_cast<std::size_t>(keySize));
    }
    wipeKey(key);
    key.swap(digest);
    return {};
}

void wipeKey(crypto::ByteVector& key)
{
    CryptoPP::SecureWipeBuffer(key.data(), key.size());
}

} // namespace quarvel::cryptopp::internal

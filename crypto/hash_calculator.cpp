#include "crypto/hash_calculator.h"

#include "crypto/block_read_ahead.h"

#include "foundation/text/hex.h"

#include <algorithm>
#include <exception>
#include <memory>

namespace quarvel::crypto::internal {

using err::isOk;

namespace {

constexpr SError success{};

SError libFailure(std::int32_t code)
{
    return {err::Library, code, 0, 0};
}

// Ends the run however the loop is left: an exception that a family lets
// through must not leave the engine unreleased or the calculator stuck running.
class RunGuard {
public:
    RunGuard(IHashEngine& engine, sync::internal::SafeData<sync::Locker, bool>& running)
        : m_engine(engine), m_running(running)
    {
    }
    ~RunGuard()
    {
        if (!m_released)
            m_engine.release();
        m_running.set(false);
    }
    RunGuard(const RunGuard&) = delete;
    RunGuard& operator=(const RunGuard&) = delete;

    void releaseEngine()
    {
        m_released = true;
        m_engine.release();
    }

private:
    IHashEngine& m_engine;
    sync::internal::SafeData<sync::Locker, bool>& m_running;
    bool m_released = false;
};

} // namespace

HashCalculator::HashCalculator(IHashEngine& engine, const platform::IClock& clock)
    : m_engine(engine), m_clock(clock)
{
    m_running.set(false);
    m_digest.set(zeroDigest());
}

HashCalculator::~HashCalculator()
{
    m_engine.release();
}

std::int32_t HashCalculator::getLibraryType() const { return m_engine.getLibraryType(); }
std::int32_t HashCalculator::getAlgorithmId() const { return m_engine.getAlgorithmId(); }
std::int32_t HashCalculator::getDigestSize() const { return m_engine.getDigestSize(); }
bool HashCalculator::isRunning() const { return m_running.get(); }
float HashCalculator::getProgress() const { return m_progress.get(); }

SError HashCalculator::calculate(InputStream* stream)
{
    return calculate(stream, defaultBlockSize, defaultProgressIntervalMs, nullptr, nullptr);
}

SError HashCalculator::calculate(InputStream* stream, IHashCallback* callback)
{
    return calculate(stream, defaultBlockSize, defaultProgressIntervalMs, callback, nullptr);
}

SError HashCalculator::calculate(InputStream* stream, std::int32_t blockSize, std::int32_t progressIntervalMs,
                                 IHashCallback* callback)
{
    return calculate(stream, blockSize, progressIntervalMs, callback, nullptr);
}

SError HashCalculator::calculate(InputStream* stream, std::int32_t blockSize, std::int32_t progressIntervalMs,
                                 IHashCallback* callback, void* user)
{
    // A negative block size would ask for an impossible buffer: refuse it like 0.
    if (!stream || blockSize <= 0)
        return libFailure(err::InvalidArgument);
    if (!sync::internal::setIfClear(m_running))
        return libFailure(err::AlreadyRunning);

    RunGuard run(m_engine, m_running);
    m_cancel.set(false);
    m_progress.set(0.0f);
    m_digest.set(zeroDigest());

    if (callback)
        callback->onHashStarted(user);

    const SError result = hashGuarded({stream, blockSize, progressIntervalMs, callback, user});
    run.releaseEngine();
    if (callback)
        callback->onHashFinished(m_cancel.get(), result, user);
    return result;
}

void HashCalculator::cancel()
{
    m_cancel.set(true);
}

SError HashCalculator::getHash(std::uint8_t* out, std::int32_t outSize) const
{
    const SError refusal = digestOutputError(out, outSize, getDigestSize());
    if (!isOk(refusal))
        return refusal;
    if (isRunning())
        return libFailure(err::AlreadyRunning);

    sync::ScopedLock guard(&m_digest);
    const auto& digest = m_digest.value();
    std::copy(digest.begin(), digest.end(), out);
    return success;
}

SError HashCalculator::getHash(std::u16string& text) const
{
    if (isRunning())
        return libFailure(err::AlreadyRunning);
    sync::ScopedLock guard(&m_digest);
    util::toHex(text, m_digest.value().data(), m_digest.value().size());
    return success;
}

SError HashCalculator::getHash(std::string& text) const
{
    if (isRunning())
        return libFailure(err::AlreadyRunning);
    sync::ScopedLock guard(&m_digest);
    util::toHex(text, m_digest.value().data(), m_digest.value().size());
    return success;
}

SError HashCalculator::hashGuarded(const SHashJob& job)
{
    return hashStream(job);
}

std::vector<std::uint8_t> HashCalculator::zeroDigest() const
{
    return std::vector<std::uint8_t>(static_cast<std::size_t>(std::max(m_engine.getDigestSize(), 0)));
}

SError HashCalculator::hashStream(const SHashJob& job)
{
    // The size the input had when it was opened steers the reading and the
    // progress only: a file that grows meanwhile, or was empty then, is still
    // read to its end.
    const std::int64_t size = std::max<std::int64_t>(job.stream->size(), 0);
    const SError result = m_engine.init();
    if (!isOk(result))
        return result;
    std::unique_ptr<BlockReadAhead> ahead;
    if (BlockReadAhead::worthwhile(job.blockSize, size)) {
        try {
            ahead = std::make_unique<BlockReadAhead>(*job.stream, job.blockSize, size);
        } catch (const std::exception&) {
            // No thread or memory to spare: the blocks are read in line instead.
        }
    }
    if (ahead)
        return feedBlocks(job, size, *ahead);
    DirectBlocks blocks(*job.stream, job.blockSize, size);
    return feedBlocks(job, size, blocks);
}

template <class Blocks>
SError HashCalculator::feedBlocks(const SHashJob& job, std::int64_t size, Blocks& blocks)
{
    std::int64_t processed = 0;
    SThrottle throttle;
    for (;;) {
        if (m_cancel.get())
            return libFailure(err::Canceled);

        const StreamBlock block = blocks.next();
        if (!block.ok)
            return {block.cause.type, block.cause.code, err::Library, err::InputStreamFailed};
        if (block.isEnd())
            break;
        const SError result = m_engine.update(block.data, static_cast<std::int32_t>(block.size));
        blocks.release();
        if (!isOk(result))
            return result;
        processed += block.size;
        reportProgress(job, throttle, processed, size);
    }
    // The empty message: one update of nothing, then the digest.
    if (processed == 0) {
        const SError result = m_engine.update(nullptr, 0);
        if (!isOk(result))
            return result;
    }
    return storeEngineDigest();
}

SError HashCalculator::storeEngineDigest()
{
    SError result = m_engine.finish();
    if (!isOk(result))
        return result;
    std::vector<std::uint8_t> digest = zeroDigest();
    result = m_engine.getDigest(digest.data(), static_cast<std::int32_t>(digest.size()));
    if (isOk(result))
        m_digest.set(digest);
    return result;
}

void HashCalculator::reportProgress(const SHashJob& job, SThrottle& throttle, std::int64_t processed,
                                    std::int64_t size)
{
    if (!job.callback)
        return;
    const platform::Tick now = m_clock.tickCount();
    const auto interval = static_cast<std::uint32_t>(job.progressIntervalMs);
    // The first block is reported at once, whatever the tick happens to be.
    if (throttle.reported && !platform::tickIntervalPassed(throttle.lastReport, now, interval))
        return;
    throttle.reported = true;
    throttle.lastReport = now;
    // Past the size the input had when it was opened (it grew) the work left
    // is unknown: the progress stays at 100 %, never beyond and never back.
    const float percent =
        processed < size ? static_cast<float>(processed) * 100.0f / static_cast<float>(size) : 100.0f;
    job.callback->onHashProgress(processed, percent, job.user);
}

} // namespace quarvel::crypto::internal

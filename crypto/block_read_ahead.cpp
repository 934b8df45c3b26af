#include "crypto/block_read_ahead.h"

#include <algorithm>

namespace quarvel::crypto::internal {

namespace {

// Above this many bytes a block is no longer small enough to be kept several times over.
constexpr std::int32_t largestReadAheadBlock = 256 * 1024;
// Starting the thread costs about as much as hashing a few blocks: fewer are read in line.
constexpr std::int64_t fewestReadAheadBlocks = 16;

// What is left of the announced size, or a whole block once it has been read.
std::int32_t nextCount(std::int32_t blockSize, std::int64_t left)
{
    return left > 0 ? static_cast<std::int32_t>(std::min<std::int64_t>(blockSize, left)) : blockSize;
}

StreamBlock readNext(BlockStream& stream, std::uint8_t* buffer, std::int32_t blockSize, std::int64_t left)
{
    return readStreamBlock(stream, buffer, nextCount(blockSize, left), left <= 0);
}

} // namespace

StreamBlock readStreamBlock(BlockStream& stream, std::uint8_t* buffer, std::int32_t count, bool endAllowed)
{
    StreamBlock block;
    block.data = buffer;
    std::uint32_t got = 0;
    const bool read = stream.read(buffer, count, &got);
    if (read && got > 0 && got <= static_cast<std::uint32_t>(count)) {
        block.size = got;
        block.ok = true;
        return block;
    }
    block.cause = stream.lastError();
    // Streams answer a read at their end either way: nothing delivered, or a
    // failure without a cause.
    const bool atEnd = read ? got == 0 : err::isOk(block.cause);
    // Before the announced end the same answer means the file shrank, and
    // taking it for the end would hash the beginning as the whole; and a read
    // that claims more than the block holds is never believed.
    if (endAllowed && atEnd)
        block.ok = true;
    return block;
}

DirectBlocks::DirectBlocks(BlockStream& stream, std::int32_t blockSize, std::int64_t size)
    : m_stream(stream), m_buffer(static_cast<std::size_t>(blockSize)), m_left(size)
{
}

StreamBlock DirectBlocks::next()
{
    const StreamBlock block = readNext(m_stream, m_buffer.data(), static_cast<std::int32_t>(m_buffer.size()), m_left);
    if (block.ok)
        m_left -= block.size;
    return block;
}

bool BlockReadAhead::worthwhile(std::int32_t blockSize, std::int64_t size)
{
    return blockSize > 0 && blockSize <= largestReadAheadBlock && size / blockSize >= fewestReadAheadBlocks;
}

BlockReadAhead::BlockReadAhead(BlockStream& stream, std::int32_t blockSize, std::int64_t size, std::size_t slots)
    : m_stream(stream),
      m_blockSize(static_cast<std::size_t>(blockSize)),
      m_slots(std::max<std::size_t>(slots, 2)),
      m_buffers(m_slots * m_blockSize),
      m_blocks(m_slots),
      m_reader([this, size] { readAll(size); })
{
}

BlockReadAhead::~BlockReadAhead()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_stop = true;
    }
    m_readerWakes.notify_one();
    m_reader.join();
}

void BlockReadAhead::readAll(std::int64_t size)
{
    std::int64_t left = size;
    for (std::uint64_t n = 0;; ++n) {
        {
            std::unique_lock<std::mutex> lock(m_mutex);
            // With every slot taken, wait until half of them are free again:
            // the caller then wakes this thread once per several blocks.
            if (n - m_released == m_slots) {
                m_readerWaiting = true;
                m_readerWakes.wait(lock, [&] { return m_stop || n - m_released <= m_slots / 2; });
                m_readerWaiting = false;
            }
            if (m_stop)
                break;
        }
        const std::size_t slot = n % m_slots;
        std::uint8_t* buffer = m_buffers.data() + slot * m_blockSize;
        StreamBlock block;
        std::exception_ptr raised;
        try {
            block = readNext(m_stream, buffer, static_cast<std::int32_t>(m_blockSize), left);
        } catch (...) {
            // Raised again on the caller's thread, where a read in line would have raised it.
            raised = std::current_exception();
            block = StreamBlock{buffer, 0, false, {}};
        }
        bool wakeCaller = false;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_blocks[slot] = block;
            m_raised = raised;
            m_read = n + 1;
            wakeCaller = m_callerWaiting;
        }
        if (wakeCaller)
            m_callerWakes.notify_one();
        if (!block.ok || block.isEnd())
            break;
        left -= block.size;
    }
    bool wakeCaller = false;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_readerDone = true;
        wakeCaller = m_callerWaiting;
    }
    if (wakeCaller)
        m_callerWakes.notify_one();
}

StreamBlock BlockReadAhead::next()
{
    std::unique_lock<std::mutex> lock(m_mutex);
    if (m_read == m_released && !m_readerDone) {
        m_callerWaiting = true;
        m_callerWakes.wait(lock, [&] { return m_read > m_released || m_readerDone; });
        m_callerWaiting = false;
    }
    if (m_read == m_released)
        return {};
    if (m_raised && m_read == m_released + 1)
        std::rethrow_exception(m_raised);
    return m_blocks[m_released % m_slots];
}

void BlockReadAhead::release()
{
    bool wakeReader = false;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_released < m_read)
            ++m_released;
        wakeReader = m_readerWaiting && m_read - m_released <= m_slots / 2;
    }
    if (wakeReader)
        m_readerWakes.notify_one();
}

} // namespace quarvel::crypto::internal

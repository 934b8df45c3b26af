#pragma once
// The hashing loop's reads. A calculation either reads each block when it
// needs it (DirectBlocks), or, for a longer input, lets BlockReadAhead read
// the blocks on a thread of its own while it hashes the ones already read, so
// that the system's copy of the file into memory runs beside the engine
// instead of between its blocks. Both make the same reads in the same order:
// each asks for the block size or what is left of the announced size, and a
// read that fails, delivers nothing or claims more than it was asked for ends
// the reading. The announced size is the size when the input was opened: a
// file may still be growing, so once it is reached the reads go on, a block
// size each, until one finds the end of the input.

#include "foundation/errors/error_records.h"
#include "foundation/io/streams.h"

#include <condition_variable>
#include <cstdint>
#include <exception>
#include <mutex>
#include <thread>
#include <vector>

namespace quarvel::crypto::internal {

using BlockStream = io::internal::IIStream<char>;

// One read, as the stream answered it. `cause` is the stream's last error
// when the read failed. A block that is ok and empty is the end of the input.
struct StreamBlock {
    const std::uint8_t* data = nullptr;
    std::uint32_t size = 0;
    bool ok = false;
    SErrorCode cause;

    bool isEnd() const { return ok && size == 0; }
};

// Reads up to `count` (> 0) bytes into `buffer`. With `endAllowed` (the
// announced size has been read) a read that finds the stream at its end,
// whether it delivers nothing or fails without a cause, gives the end block;
// before that it is a failed read.
StreamBlock readStreamBlock(BlockStream& stream, std::uint8_t* buffer, std::int32_t count, bool endAllowed);

// One buffer, read into when the caller asks for the next block.
class DirectBlocks {
public:
    DirectBlocks(BlockStream& stream, std::int32_t blockSize, std::int64_t size);

    StreamBlock next();
    void release() {}

private:
    BlockStream& m_stream;
    std::vector<std::uint8_t> m_buffer;
    std::int64_t m_left;
};

class BlockReadAhead {
public:
    static constexpr std::size_t defaultSlots = 16;

    // Whether reading ahead pays for its thread: inputs of many blocks, and
    // blocks small enough that `defaultSlots` of them are a modest amount of memory.
    static bool worthwhile(std::int32_t blockSize, std::int64_t size);

    // Starts reading at once, at most `slots` (>= 2) blocks ahead of the
    // caller. `stream` is used by this object's thread only, until the
    // destructor returns.
    BlockReadAhead(BlockStream& stream, std::int32_t blockSize, std::int64_t size,
                   std::size_t slots = defaultSlots);
    // Stops reading ahead and waits for a read in progress to end.
    ~BlockReadAhead();
    BlockReadAhead(const BlockReadAhead&) = delete;
    BlockReadAhead& operator=(const BlockReadAhead&) = delete;

    // Waits for the next block in order; its data stay valid until release().
    // A read that raised an exception raises it here, in its turn. After a
    // block that is not ok, or after the end block, every further call
    // returns a block that is not ok at once.
    StreamBlock next();
    // Hands the block of the last next() back to be read into again.
    void release();

private:
    void readAll(std::int64_t size);

    BlockStream& m_stream;
    const std::size_t m_blockSize;
    const std::size_t m_slots;
    std::vector<std::uint8_t> m_buffers;
    std::vector<StreamBlock> m_blocks;

    std::mutex m_mutex;
    std::condition_variable m_readerWakes;
    std::condition_variable m_callerWakes;
    std::uint64_t m_read = 0;     // blocks read so far
    std::uint64_t m_released = 0; // blocks the caller handed back
    bool m_readerWaiting = false;
    bool m_callerWaiting = false;
    bool m_readerDone = false;
    bool m_stop = false;
    std::exception_ptr m_raised; // by the read of the last block read

    std::thread m_reader;
};

} // namespace quarvel::crypto::internal

#pragma once
// Input streams over files: the raw file stream the hashing reads, and the
// UTF-8 text stream that serves a text file past its byte-order mark in
// pieces that end at line ends.

#include "foundation/io/stream_support.h"
#include "foundation/io/streams.h"
#include "foundation/sync/sync.h"
#include "platform/file.h"

#include <cstdio>
#include <string>

namespace quarvel::io {

namespace internal {

// Reads the file named by a UTF-16 path, or by the bytes of its name, straight
// into the caller's buffer with no buffering of its own. Opened read-only;
// other readers and writers stay allowed. Only the char16_t form exists.
template <typename PathChar>
class IStreamFile : public IIStream<char> {
public:
    struct SFileOptions {
        std::int64_t size = 0;     // at open; isAtEnd and size() go by it
        std::int64_t position = 0; // bytes delivered since
    };

    IStreamFile() = default;
    ~IStreamFile() override;
    IStreamFile(const IStreamFile&) = delete;
    IStreamFile& operator=(const IStreamFile&) = delete;

    // {5, 5} null or empty path, {5, 7} already open, {1, n} the system's refusal
    // (2 missing file, 3 missing folder, 5 a folder or no access, 50 not a
    // regular file, or a pseudo-file whose size is not its content).
    SErrorCode open(const PathChar* path);
    // The same by the file system's own name: a Linux file name is bytes, not
    // always UTF-8, and UTF-16 cannot carry the bytes that are not.
    SErrorCode openFileSystemPath(const std::string& path);
    void close();
    // The status of the open file, whatever its path names now; {5, 104} not
    // open, {1, n} the system's refusal.
    SErrorCode fileStatus(platform::FileStatus* status) const;

    bool isAtBegin() const override;
    bool isAtEnd() const override;
    // {5, 5} null buffer, {5, 104} not open, {1, n} the system read failed. A
    // file that grew after open is read on to its new end. A read that finds
    // the end of the file returns false without a code, wherever that end is:
    // before the size at open too, when the file shrank.
    bool read(std::uint8_t* buffer, std::int32_t size, std::uint32_t* got) override;
    std::int64_t size() const override;
    SErrorCode lastError() const override { return m_lastError.get(); }

private:
    // The open file's descriptor, or -1.
    int descriptor() const;

    mutable sync::internal::SafeData<sync::Locker, platform::Fd> m_handle;
    mutable sync::internal::SafeData<sync::Locker, SFileOptions> m_options;
    mutable StreamError m_lastError;
};

} // namespace internal

// A UTF-8 text file read through the C library, bytes unchanged, starting
// after its byte-order mark. Each read stops after a line feed.
class IStreamUtf8File : public internal::IIStream<char> {
public:
    struct SFileOptions {
        std::int64_t size = 0;     // the whole file, mark included
        std::int64_t position = 0; // bytes delivered since the mark
        std::FILE* file = nullptr;
        std::uint32_t encoding = 0; // file::ETextEncoding of the mark
    };

    IStreamUtf8File() = default;
    ~IStreamUtf8File() override;
    IStreamUtf8File(const IStreamUtf8File&) = delete;
    IStreamUtf8File& operator=(const IStreamUtf8File&) = delete;

    // {5, 5} null or empty path, {5, 7} already open, {3, errno} not opened
    // (a folder gives EACCES; a FIFO, device, socket or a pseudo-file whose
    // size is not its content EOPNOTSUPP), {5, 204} a seek failed, {5, 45}
    // the mark could not be read.
    SErrorCode open(const char* path);

    bool isAtBegin() const override;
    bool isAtEnd() const override;
    // Past the last byte of a file with a mark the position never reaches the
    // size, so the read after the last piece fails with {5, 3}; {5, 45} for a
    // read error.
    bool read(std::uint8_t* buffer, std::int32_t size, std::uint32_t* got) override;
    std::int64_t size() const override;
    SErrorCode lastError() const override { return m_lastError.get(); }

private:
    mutable sync::internal::SafeData<sync::Locker, SFileOptions> m_options;
    mutable internal::StreamError m_lastError;
};

} // namespace quarvel::io

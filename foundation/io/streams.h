#pragma once
// The two byte-stream interfaces that hashing, ciphers and parsers read and
// write through. Implementations keep their own last error: read/write only
// say yes or no (or a count), and lastError() tells a failure from the end.

#include "foundation/errors/error_records.h"

#include <cstdint>

namespace quarvel::io::internal {

template <typename CharT>
class IIStream {
public:
    virtual ~IIStream() = default;

    // The stream can deliver data and has delivered none yet.
    virtual bool isAtBegin() const = 0;
    // The stream will deliver no more data.
    virtual bool isAtEnd() const = 0;

    // Delivers up to `size` bytes into `buffer` and their number into `got`.
    // A size of 0 or less succeeds with got 0. At the end: false, last error
    // {0, 0}, got untouched. A null buffer (for a size above 0) or a null
    // `got` fails with {5, 5}.
    virtual bool read(std::uint8_t* buffer, std::int32_t size, std::uint32_t* got) = 0;

    // True only when read() delivered exactly one byte; the byte is written only then.
    virtual bool readByte(std::uint8_t* byte)
    {
        std::uint8_t value = 0;
        std::uint32_t got = 0;
        if (!read(&value, 1, &got) || got != 1)
            return false;
        *byte = value;
        return true;
    }

    // Meaning depends on the stream: file size, text length or bytes left.
    virtual std::int64_t size() const = 0;

    // The code that the last read() left.
    virtual SErrorCode lastError() const = 0;
};

template <typename CharT>
class IOStream {
public:
    virtual ~IOStream() = default;

    // Returns the number of bytes written (0 on failure or for size < 1).
    virtual std::int32_t write(const std::uint8_t* data, std::int32_t size) = 0;

    virtual std::int32_t writeByte(std::uint8_t byte) { return write(&byte, 1); }

    // The code that the last write() left.
    virtual SErrorCode lastError() const = 0;
};

} // namespace quarvel::io::internal

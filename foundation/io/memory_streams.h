#pragma once
// Streams over memory: a caller's text, the bytes a caller's hexadecimal text
// encodes, a byte vector consumed as it is read, and a collector of written
// bytes. The text streams keep a pointer to the caller's text: it must stay
// alive and unchanged while the stream is read.

#include "foundation/io/stream_support.h"
#include "foundation/io/streams.h"
#include "foundation/sync/sync.h"

#include <string>
#include <vector>

namespace quarvel::io {

namespace internal {

// The bytes of a zero-terminated text, without its terminator.
template <typename CharT>
class IStreamText : public IIStream<CharT> {
public:
    struct STextOpt {
        const CharT* text = nullptr;
        std::int64_t length = 0;   // bytes, terminator excluded
        std::int64_t position = 0; // bytes delivered
    };

    // Null unsets the stream. Always {0, 0}; may be called again at any time.
    SErrorCode open(const CharT* text);

    bool isAtBegin() const override;
    bool isAtEnd() const override;
    bool read(std::uint8_t* buffer, std::int32_t size, std::uint32_t* got) override;
    std::int64_t size() const override { return m_options.get().length; }
    SErrorCode lastError() const override { return m_lastError.get(); }

private:
    mutable sync::internal::SafeData<sync::Locker, STextOpt> m_options;
    mutable StreamError m_lastError;
};

// The bytes that a zero-terminated hexadecimal text encodes. ASCII white space
// may stand anywhere, even between the two digits of a byte.
template <typename CharT>
class IStreamHexText : public IIStream<CharT> {
public:
    struct STextOpt {
        const CharT* text = nullptr;
        std::int64_t length = 0;    // characters
        std::int64_t position = 0;  // next character to examine
        std::int64_t byteCount = 0; // bytes the whole text encodes
    };

    // Null unsets the stream with {0, 0}; a text with a non-digit unsets it
    // with {5, 5}.
    SErrorCode open(const CharT* hexText);

    bool isAtBegin() const override;
    bool isAtEnd() const override;
    // Succeeds only when as many complete digit pairs remain as were asked
    // for; `size` tells how many bytes the whole text holds.
    bool read(std::uint8_t* buffer, std::int32_t size, std::uint32_t* got) override;
    std::int64_t size() const override { return m_options.get().byteCount; }
    SErrorCode lastError() const override { return m_lastError.get(); }

    // The next byte of the text; false at its end or on a non-digit.
    bool nextByte(std::uint8_t* byte);

private:
    mutable sync::internal::SafeData<sync::Locker, STextOpt> m_options;
    mutable StreamError m_lastError;
};

} // namespace internal

// Serves the bytes it was built with; what is read is gone. A read offset
// moves over the bytes, so reading a large buffer a byte at a time stays
// linear; the buffer is freed once read to its end.
class IStreamBytes : public internal::IIStream<char> {
public:
    explicit IStreamBytes(const std::vector<char>& bytes = {});

    bool isAtBegin() const override;
    bool isAtEnd() const override;
    bool read(std::uint8_t* buffer, std::int32_t size, std::uint32_t* got) override;
    // The bytes not read yet.
    std::int64_t size() const override;
    SErrorCode lastError() const override { return m_lastError.get(); }

private:
    struct SBytes {
        std::vector<char> bytes;
        std::size_t offset = 0; // the first byte not read yet
    };

    mutable internal::StreamError m_lastError;
    mutable sync::internal::SafeData<sync::Locker, SBytes> m_bytes;
};

// Keeps every byte written to it.
class OStreamBytes : public internal::IOStream<char> {
public:
    // Returns size, or 0 for size < 1 and for null data ({5, 5}).
    std::int32_t write(const std::uint8_t* data, std::int32_t size) override;
    SErrorCode lastError() const override { return m_lastError.get(); }

    std::vector<char> bytes() const { return m_bytes.get(); }
    // Upper case, two digits a byte, nothing between bytes.
    std::string toHex() const;

private:
    mutable internal::StreamError m_lastError;
    mutable sync::internal::SafeData<sync::Locker, std::vector<char>> m_bytes;
};

} // namespace quarvel::io

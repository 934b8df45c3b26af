#pragma once
// Decoding of UTF-8 and UTF-16 text pulled from a byte stream, for the text
// file reader. Malformed input never ends the text: a byte sequence that is
// not valid in its encoding (or a surrogate without its partner) is skipped
// and decoding goes on with the next byte. A stream that fails, or succeeds
// without delivering while not at its end, ends the text as a failure.

#include "foundation/io/streams.h"

#include <cstdint>
#include <string>

namespace quarvel::file::internal {

class TextDecoder {
public:
    // 1 decodes UTF-8, 20 UTF-16 big-endian, any other value UTF-16
    // little-endian. No byte-order mark is read: the caller skips it.
    TextDecoder(io::internal::IIStream<char>& source, std::uint32_t encoding);
    TextDecoder(const TextDecoder&) = delete;
    TextDecoder& operator=(const TextDecoder&) = delete;

    // One line as UTF-8, without its line feed (a carriage return stays).
    // True while the source had not ended in an earlier call: the line after
    // the last line feed comes with true (empty when the text ends with one),
    // the call after it gives false, and so does every later one.
    bool readLine(std::string& line);

    // The rest of the text as UTF-8.
    std::string readAll();

    // The source failed (or stalled) rather than ended.
    bool failed() const { return m_state == EState::Failed; }

    // Forgets buffered bytes and the end, after the source moved.
    void restart();

private:
    enum class EState { Open, Ended, Failed };

    bool nextByte(std::uint8_t& byte);
    bool nextUnit(std::uint16_t& unit);
    bool nextChar(char32_t& cp);
    bool nextUtf8(char32_t& cp);
    bool nextUtf16(char32_t& cp);

    io::internal::IIStream<char>* m_source;
    std::uint32_t m_encoding;
    EState m_state = EState::Open;
    std::uint8_t m_buffer[4096] = {};
    std::uint32_t m_pos = 0;
    std::uint32_t m_len = 0;
    int m_pendingByte = -1;    // a byte that ended a broken sequence, read again
    long m_pendingUnit = -1;   // a UTF-16 unit that followed a lone high surrogate
};

// The UTF-8 text with every sequence that is not valid UTF-8 skipped, as the
// text readers skip it; valid text comes back unchanged.
std::string skipInvalidUtf8(const std::string& text);

} // namespace quarvel::file::internal

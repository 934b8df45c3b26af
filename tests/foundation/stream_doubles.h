#pragma once
// Test doubles for the byte-stream interfaces: an input stream that serves
// given bytes in short pieces, can stall with empty reads and can fail after a
// number of bytes; and a recording output stream that can refuse writes.

#include "foundation/io/streams.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace quarvel::test {

class ScriptedInStream : public io::internal::IIStream<char> {
public:
    static constexpr std::size_t Never = static_cast<std::size_t>(-1);

    explicit ScriptedInStream(std::string data) : m_data(std::move(data)) {}

    // At most `bytes` per read (a short reader).
    ScriptedInStream& chunk(std::size_t bytes) { m_chunk = bytes; return *this; }
    // After `bytes` have been served, every read fails with `code`.
    ScriptedInStream& failAfter(std::size_t bytes, SErrorCode code = {1, 30})
    {
        m_failAt = bytes;
        m_failCode = code;
        return *this;
    }
    // After `bytes` have been served, reads succeed with 0 bytes although
    // isAtEnd() stays false (a file that shrank under its reader).
    ScriptedInStream& stallAfter(std::size_t bytes) { m_stallAt = bytes; return *this; }

    bool isAtBegin() const override { return !m_data.empty() && m_pos == 0; }
    bool isAtEnd() const override { return m_pos >= m_data.size(); }
    std::int64_t size() const override { return static_cast<std::int64_t>(m_data.size()); }
    SErrorCode lastError() const override { return m_lastError; }

    bool read(std::uint8_t* buffer, std::int32_t size, std::uint32_t* got) override
    {
        ++m_reads;
        m_lastError = {};
        if (size <= 0) {
            *got = 0;
            return true;
        }
        if (m_pos >= m_failAt) {
            m_lastError = m_failCode;
            return false;
        }
        if (m_pos >= m_stallAt) {
            *got = 0;
            return true;
        }
        if (isAtEnd())
            return false;
        const std::size_t limit = std::min({static_cast<std::size_t>(size), m_chunk, m_data.size() - m_pos,
                                            m_failAt - m_pos, m_stallAt - m_pos});
        std::memcpy(buffer, m_data.data() + m_pos, limit);
        m_pos += limit;
        *got = static_cast<std::uint32_t>(limit);
        return true;
    }

    std::size_t reads() const { return m_reads; }

private:
    std::string m_data;
    std::size_t m_pos = 0;
    std::size_t m_chunk = Never;
    std::size_t m_failAt = Never;
    std::size_t m_stallAt = Never;
    std::size_t m_reads = 0;
    SErrorCode m_failCode{};
    SErrorCode m_lastError{};
};

class RecordingOutStream : public io::internal::IOStream<char> {
public:
    // After `bytes` have been accepted, every write fails with `code`.
    RecordingOutStream& failAfter(std::size_t bytes, SErrorCode code = {1, 112})
    {
        m_failAt = bytes;
        m_failCode = code;
        return *this;
    }

    std::int32_t write(const std::uint8_t* data, std::int32_t size) override
    {
        m_lastError = {};
        if (size < 1)
            return 0;
        if (m_bytes.size() + static_cast<std::size_t>(size) > m_failAt) {
            m_lastError = m_failCode;
            return 0;
        }
        m_bytes.insert(m_bytes.end(), data, data + size);
        return size;
    }
    SErrorCode lastError() const override { return m_lastError; }

    const std::vector<std::uint8_t>& bytes() const { return m_bytes; }

private:
    std::vector<std::uint8_t> m_bytes;
    std::size_t m_failAt = static_cast<std::size_t>(-1);
    SErrorCode m_failCode{};
    SErrorCode m_lastError{};
};

} // namespace quarvel::test

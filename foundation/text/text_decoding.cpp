#include "foundation/text/text_decoding.h"

#include "foundation/io/memory_streams.h"
#include "foundation/text/strings.h"
#include "platform/utf8.h"

#include <vector>

namespace quarvel::file::internal {

namespace {

constexpr std::uint32_t EncodingUtf8 = 1;
constexpr std::uint32_t EncodingUtf16BE = 20;

} // namespace

TextDecoder::TextDecoder(io::internal::IIStream<char>& source, std::uint32_t encoding)
    : m_source(&source), m_encoding(encoding)
{
}

void TextDecoder::restart()
{
    m_state = EState::Open;
    m_pos = m_len = 0;
    m_pendingByte = -1;
    m_pendingUnit = -1;
}

bool TextDecoder::nextByte(std::uint8_t& byte)
{
    if (m_pendingByte >= 0) {
        byte = static_cast<std::uint8_t>(m_pendingByte);
        m_pendingByte = -1;
        return true;
    }
    if (m_pos == m_len) {
        if (m_state != EState::Open)
            return false;
        std::uint32_t got = 0;
        m_pos = m_len = 0;
        if (!m_source->read(m_buffer, sizeof m_buffer, &got)) {
            m_state = err::isOk(m_source->lastError()) ? EState::Ended : EState::Failed;
            return false;
        }
        if (got == 0 || got > sizeof m_buffer) {
            // A source that succeeds with nothing would be asked for ever.
            m_state = m_source->isAtEnd() && got == 0 ? EState::Ended : EState::Failed;
            return false;
        }
        m_len = got;
    }
    byte = m_buffer[m_pos++];
    return true;
}

bool TextDecoder::nextUtf8(char32_t& cp)
{
    std::uint8_t bytes[platform::utf8::maxSequenceLength] = {};
    std::size_t count = 0;
    for (;;) {
        if (!nextByte(bytes[count]))
            return false; // a sequence cut off by the end of the text is dropped
        ++count;
        const platform::utf8::SSequence sequence = platform::utf8::decode(bytes, count);
        if (sequence.status == platform::utf8::EStatus::Valid) {
            cp = sequence.value;
            return true;
        }
        if (sequence.status == platform::utf8::EStatus::Broken) {
            // The bytes before the one that broke the sequence are skipped;
            // that one may start the next character.
            if (sequence.length < count)
                m_pendingByte = bytes[count - 1];
            count = 0;
        }
    }
}

bool TextDecoder::nextUnit(std::uint16_t& unit)
{
    if (m_pendingUnit >= 0) {
        unit = static_cast<std::uint16_t>(m_pendingUnit);
        m_pendingUnit = -1;
        return true;
    }
    std::uint8_t first = 0, second = 0;
    if (!nextByte(first) || !nextByte(second))
        return false; // a lone last byte is no character
    unit = m_encoding == EncodingUtf16BE ? static_cast<std::uint16_t>(first << 8 | second)
                                         : static_cast<std::uint16_t>(second << 8 | first);
    return true;
}

bool TextDecoder::nextUtf16(char32_t& cp)
{
    for (;;) {
        std::uint16_t unit = 0;
        if (!nextUnit(unit))
            return false;
        if (unit < 0xD800 || unit > 0xDFFF) {
            cp = unit;
            return true;
        }
        if (unit >= 0xDC00)
            continue; // a low surrogate without its high one
        std::uint16_t low = 0;
        if (!nextUnit(low))
            return false;
        if (low >= 0xDC00 && low <= 0xDFFF) {
            cp = 0x10000 + ((static_cast<char32_t>(unit) - 0xD800) << 10) + (low - 0xDC00);
            return true;
        }
        m_pendingUnit = low;
    }
}

bool TextDecoder::nextChar(char32_t& cp)
{
    return m_encoding == EncodingUtf8 ? nextUtf8(cp) : nextUtf16(cp);
}

bool TextDecoder::readLine(std::string& line)
{
    if (m_state != EState::Open && m_pos == m_len && m_pendingByte < 0 && m_pendingUnit < 0)
        return false;
    std::u16string text;
    char32_t cp = 0;
    while (nextChar(cp) && cp != U'\n')
        util::appendUtf16(text, cp);
    line = util::wideToUtf8(text);
    return true;
}

std::string TextDecoder::readAll()
{
    std::u16string text;
    char32_t cp = 0;
    while (nextChar(cp))
        util::appendUtf16(text, cp);
    return util::wideToUtf8(text);
}

std::string skipInvalidUtf8(const std::string& text)
{
    io::IStreamBytes bytes(std::vector<char>(text.begin(), text.end()));
    return TextDecoder(bytes, EncodingUtf8).readAll();
}

} // namespace quarvel::file::internal

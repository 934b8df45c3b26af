#include "foundation/text/trres_reader.h"

#include "foundation/text/strings.h"
#include "foundation/text/text_decoding.h"
#include "foundation/text/unicode_escape.h"

#include <algorithm>
#include <cstring>

namespace quarvel::trres::internal {

namespace {

constexpr const char* kInclude = "include";
constexpr const char* kBegin = "begin";
constexpr const char* kContext = "context";
constexpr const char* kSource = "src";
constexpr const char* kTranslation = "tr";
constexpr const char* kEnd = "end";

void unquote(std::string& text)
{
    util::trim(text);
    if (text.size() >= 2 && text.front() == '"' && text.back() == '"')
        text = text.substr(1, text.size() - 2);
}

} // namespace

TrResReader::~TrResReader()
{
    m_stop.set(true);
}

void TrResReader::stop()
{
    m_stop.set(true);
}

SErrorCode TrResReader::parse(io::internal::IIStream<char>* input, ITrResReadCallback<char>* callback)
{
    if (!input)
        return err::libError(err::InvalidArgument);
    m_stop.set(false);
    m_input = input;
    m_callback = callback;
    m_buffer.clear();
    m_inputDone = false;

    std::string path;
    while (readInclude(path)) {
        if (m_callback && !stopRequested())
            m_callback->onInclude(file::internal::skipInvalidUtf8(path));
    }

    if (!stopRequested()) {
        for (;;) {
            Entry entry;
            if (readBlock(entry)) {
                if (m_callback && !stopRequested())
                    m_callback->onEntry(file::internal::skipInvalidUtf8(entry.context),
                                        file::internal::skipInvalidUtf8(entry.source),
                                        file::internal::skipInvalidUtf8(entry.translation));
            } else if (!moveToNextBegin()) {
                break;
            }
            if (stopRequested())
                break;
        }
    }

    m_input = nullptr;
    m_callback = nullptr;
    m_buffer.clear();
    return err::ok();
}

// Fills the buffer up to `count` bytes and returns how many are there. A short
// read is topped up; a failing read, or one that brings nothing, counts as the
// end of the input for good, so no loop can spin on a stream that delivers nothing.
std::size_t TrResReader::lookAhead(std::size_t count)
{
    while (m_buffer.size() < count && !m_inputDone) {
        if (m_input->isAtEnd()) {
            m_inputDone = true;
            break;
        }
        std::uint8_t bytes[8];
        const std::size_t missing = std::min(count - m_buffer.size(), sizeof bytes);
        std::uint32_t got = 0;
        if (!m_input->read(bytes, static_cast<std::int32_t>(missing), &got)) {
            (void)m_input->lastError();
            m_inputDone = true;
            break;
        }
        if (got == 0) {
            m_inputDone = true;
            break;
        }
        m_buffer.insert(m_buffer.end(), bytes, bytes + std::min<std::size_t>(got, missing));
    }
    return std::min(count, m_buffer.size());
}

int TrResReader::peekByte()
{
    return lookAhead(1) ? static_cast<unsigned char>(m_buffer.front()) : -1;
}

void TrResReader::consume(std::size_t count)
{
    m_buffer.erase(m_buffer.begin(), m_buffer.begin() + static_cast<std::ptrdiff_t>(std::min(count, m_buffer.size())));
}

bool TrResReader::testKeyword(const char* name)
{
    const std::size_t length = 1 + std::strlen(name);
    if (lookAhead(length) < length || m_buffer[0] != '@')
        return false;
    return std::equal(name, name + length - 1, m_buffer.begin() + 1);
}

bool TrResReader::acceptKeyword(const char* name)
{
    if (!testKeyword(name))
        return false;
    consume(1 + std::strlen(name));
    return true;
}

bool TrResReader::keywordFollows()
{
    for (const char* name : {kInclude, kBegin, kEnd, kContext, kSource, kTranslation}) {
        if (testKeyword(name))
            return true;
    }
    return false;
}

bool TrResReader::skipBlanks()
{
    bool skipped = false;
    while (util::isAsciiBlank(peekByte())) {
        consume(1);
        skipped = true;
    }
    return skipped;
}

void TrResReader::skipBlanksAndComments()
{
    for (;;) {
        bool consumed = skipBlanks();
        if (peekByte() == '#') {
            consume(1);
            consumed = true;
            for (int c = peekByte(); c >= 0; c = peekByte()) {
                consume(1);
                if (c == '\r' || c == '\n')
                    break;
            }
        }
        if (!consumed)
            return;
    }
}

bool TrResReader::readInclude(std::string& path)
{
    skipBlanksAndComments();
    skipBlanks();
    if (!acceptKeyword(kInclude))
        return false;
    path.clear();
    skipBlanks();
    if (peekByte() != '"')
        return false;
    consume(1);
    int previous = '"';
    for (int c = peekByte(); c >= 0; c = peekByte()) {
        consume(1);
        if (c == '"' && previous != '\\')
            return true;
        path += static_cast<char>(c);
        previous = c;
    }
    return false;
}

bool TrResReader::readBlock(Entry& entry)
{
    skipBlanksAndComments();
    skipBlanks();
    if (!acceptKeyword(kBegin))
        return false;

    bool haveContext = false;
    bool haveSource = false;
    bool haveTranslation = false;
    for (int part = 0; part < 3; ++part) {
        skipBlanks();
        if (!haveContext && testKeyword(kContext)) {
            if (!readContext(entry.context))
                return false;
            haveContext = true;
        } else if (!haveSource && acceptKeyword(kSource)) {
            entry.source = readText();
            haveSource = true;
        } else if (!haveTranslation && acceptKeyword(kTranslation)) {
            entry.translation = readText();
            haveTranslation = true;
        } else {
            return false;
        }
    }
    skipBlanks();
    return acceptKeyword(kEnd);
}

// A context is taken as written: no escapes, no quotes, only trimmed. It must
// be followed by a keyword, else the block it belongs to is incomplete.
bool TrResReader::readContext(std::string& context)
{
    skipBlanks();
    if (!acceptKeyword(kContext))
        return false;
    skipBlanks();
    context.clear();
    int previous = -1;
    for (int c = peekByte(); c >= 0; c = peekByte()) {
        if (c == '@' && previous != '\\' && keywordFollows()) {
            util::trim(context);
            return true;
        }
        consume(1);
        context += static_cast<char>(c);
        previous = c;
    }
    return false;
}

std::string TrResReader::readText()
{
    skipBlanks();
    std::string text;
    int previous = -1;
    for (int c = peekByte(); c >= 0; c = peekByte()) {
        const bool escaped = previous == '\\';
        if (c == '@' && !escaped && keywordFollows())
            break;
        consume(1);
        previous = c;
        switch (c) {
        case '\\':
            if (escaped)
                text += '\\';
            break;
        case 'n':
            text += escaped ? '\n' : 'n';
            break;
        case 'r':
            text += escaped ? '\r' : 'r';
            break;
        case 't':
            text += escaped ? '\t' : 't';
            break;
        case 'u':
        case 'U':
            if (escaped)
                appendUnicodeEscape(text, static_cast<char>(c));
            else
                text += static_cast<char>(c);
            break;
        default:
            text += static_cast<char>(c);
            break;
        }
    }
    unquote(text);
    return text;
}

// Called after an escaped u: takes four hexadecimal digits (and the escape of
// a low surrogate after a high one) when they follow; otherwise the letter stays.
void TrResReader::appendUnicodeEscape(std::string& text, char letter)
{
    char digits[4];
    int unit = -1;
    if (lookAhead(4) == 4) {
        std::copy_n(m_buffer.begin(), 4, digits);
        unit = text::internal::hexQuadValue(digits);
    }
    if (unit < 0) {
        text += letter;
        return;
    }
    consume(4);
    int low = -1;
    if (text::internal::isHighSurrogate(unit) && lookAhead(6) == 6 && m_buffer[0] == '\\'
        && (m_buffer[1] == 'u' || m_buffer[1] == 'U')) {
        std::copy_n(m_buffer.begin() + 2, 4, digits);
        low = text::internal::hexQuadValue(digits);
    }
    if (text::internal::appendEscapedUnit(text, unit, low))
        consume(6);
}

bool TrResReader::moveToNextBegin()
{
    while (peekByte() >= 0) {
        if (testKeyword(kBegin))
            return true;
        consume(1);
    }
    return false;
}

} // namespace quarvel::trres::internal

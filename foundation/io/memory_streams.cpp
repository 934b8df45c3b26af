/*
 * Serves text, hex digits and byte vectors from memory as input streams, and collects written
 * bytes in a vector. The two text streams share readText(), which limits the request to what
 * remains and leaves the producing of bytes to a callback: a plain copy for text, nextByte() for
 * hex. Each stream keeps its data and position in one locked record, and reading moves the
 * position forward only. The text streams hold a pointer to the caller's text, which must outlive
 * the reading.
 */
#include "foundation/io/memory_streams.h"

#include "foundation/text/hex.h"
#include "foundation/text/strings.h"

#include <algorithm>
#include <cstring>

namespace quarvel::io {

namespace internal {

namespace {

// The two text streams share their record's shape: text, length, position.
template <typename Options>
bool textAtBegin(const Options& options)
{
    // An empty or null text is not at its beginning; textAtEnd() reports it as at its end from the
    // start.
    return options.text && options.length >= 1 && options.position == 0;
}

template <typename Options>
bool textAtEnd(const Options& options)
{
    return !options.text || options.length < 1 || options.position >= options.length;
}

// The part of a text stream's read after the argument checks: `fill(count)`
// produces up to count bytes and returns how many it did.
template <typename Options, typename Fill>
bool readText(const Options& options, std::int32_t size, std::uint32_t* got, Fill fill)
{
    if (!options.text || options.length < 1)
        return false;
    const std::int64_t remaining = options.length - options.position;
    if (remaining < 1) {
        *got = 0;
        return false;
    }
    // The remainder is in the units of the record, which for hex are characters and not bytes. The
    // count never exceeds size, so the callback stays within the caller's buffer.
    const std::int64_t count = std::min<std::int64_t>(size, remaining);
    const std::int64_t produced = fill(count);
    *got = static_cast<std::uint32_t>(produced);
    // A short fill gives false although *got bytes were delivered, so a caller has to look at *got
    // as well.
    return produced == count;
}

} // namespace

// Replaces any text opened before and starts again at 0; null leaves an empty stream and is still
// ok. The length is in bytes, without the terminator.
template <typename CharT>
SErrorCode IStreamText<CharT>::open(const CharT* text)
{
    STextOpt options;
    if (text) {
        options.text = text;
        options.length = static_cast<std::int64_t>(std::char_traits<CharT>::length(text) * sizeof(CharT));
    }
    m_options.set(options);
    return err::ok();
}

template <typename CharT>
bool IStreamText<CharT>::isAtBegin() const
{
    return textAtBegin(m_options.get());
}

template <typename CharT>
bool IStreamText<CharT>::isAtEnd() const
{
    return textAtEnd(m_options.get());
}

template <typename CharT>
bool IStreamText<CharT>::read(std::uint8_t* buffer, std::int32_t size, std::uint32_t* got)
{
    bool result = false;
    if (!startRead(m_lastError, buffer, size, got, result))
        return result;
    // One lock spans the check of the position, the copy and the advance, so two reads at once
    // cannot deliver the same bytes.
    sync::ScopedLock guard(&m_options);
    STextOpt& options = m_options.value();
    return readText(options, size, got, [&](std::int64_t count) {
        std::memcpy(buffer, reinterpret_cast<const std::uint8_t*>(options.text) + options.position,
                    static_cast<std::size_t>(count));
        options.position += count;
        return count;
    });
}

template class IStreamText<char>;

template <typename CharT>
SErrorCode IStreamHexText<CharT>::open(const CharT* hexText)
{
    if (!hexText) {
        m_options.set({});
        return err::ok();
    }
    std::uint64_t count = 0;
    // Refused text also drops what was open before, leaving the stream empty.
    if (!util::countHexBytes(count, hexText)) {
        m_options.set({});
        return err::libError(err::InvalidArgument);
    }
    // Two lengths are kept: the characters, blanks included, which the position runs over, and the
    // bytes they stand for. "0A 0B" has 5 and 2.
    m_options.set({hexText, static_cast<std::int64_t>(std::char_traits<CharT>::length(hexText)), 0,
                   static_cast<std::int64_t>(count)});
    return err::ok();
}

template <typename CharT>
bool IStreamHexText<CharT>::isAtBegin() const
{
    return textAtBegin(m_options.get());
}

template <typename CharT>
bool IStreamHexText<CharT>::isAtEnd() const
{
    return textAtEnd(m_options.get());
}

// Takes the next two non-blank characters as one byte, so blanks may stand even between the digits
// of a pair. The characters are used up even when the answer is false. read() calls this with the
// lock on m_options already held, so Locker has to let the same thread in twice.
template <typename CharT>
bool IStreamHexText<CharT>::nextByte(std::uint8_t* byte)
{
    sync::ScopedLock guard(&m_options);
    STextOpt& options = m_options.value();
    if (!options.text)
        return false;
    CharT digits[2] = {};
    for (int taken = 0; taken < 2;) {
        if (options.position >= options.length)
            return false;
        const CharT c = options.text[options.position++];
        if (!util::isAsciiBlank(c))
            digits[taken++] = c;
    }
    return util::hexByteValue(*byte, digits[0], digits[1]);
}

template <typename CharT>
bool IStreamHexText<CharT>::read(std::uint8_t* buffer, std::int32_t size, std::uint32_t* got)
{
    bool result = false;
    if (!startRead(m_lastError, buffer, size, got, result))
        return result;
    sync::ScopedLock guard(&m_options);
    // For "0A 0B" a read of 2 bytes fills its count and returns true. A read of 8 gets a count of
    // 5, produces 2 bytes before the digits run out, and returns false with *got at 2.
    return readText(m_options.value(), size, got, [&](std::int64_t count) {
        std::int64_t produced = 0;
        while (produced < count && nextByte(buffer + produced))
            ++produced;
        return produced;
    });
}

template class IStreamHexText<char>;

} // namespace internal

IStreamBytes::IStreamBytes(const std::vector<char>& bytes)
{
    m_bytes.set({bytes, 0});
}

bool IStreamBytes::isAtBegin() const
{
    return size() > 0;
}

bool IStreamBytes::isAtEnd() const
{
    return !isAtBegin();
}

// Counts the bytes still to be read, not those handed in: of 10 bytes with 4 read it gives 6.
std::int64_t IStreamBytes::size() const
{
    sync::ScopedLock guard(&m_bytes);
    const SBytes& held = m_bytes.value();
    return static_cast<std::int64_t>(held.bytes.size() - held.offset);
}

bool IStreamBytes::read(std::uint8_t* buffer, std::int32_t size, std::uint32_t* got)
{
    bool result = false;
    if (!internal::startRead(m_lastError, buffer, size, got, result))
        return result;
    sync::ScopedLock guard(&m_bytes);
    SBytes& held = m_bytes.value();
    const std::size_t left = held.bytes.size() - held.offset;
    if (left == 0) {
        *got = 0;
        return false;
    }
    const std::size_t count = std::min(static_cast<std::size_t>(size), left);
    std::memcpy(buffer, held.bytes.data() + held.offset, count);
    held.offset += count;
    // A drained record is replaced by an empty one. The offset goes back to 0 together with the
    // bytes, which keeps the subtraction in size() at 0.
    if (held.offset == held.bytes.size())
        held = {};
    *got = static_cast<std::uint32_t>(count);
    return true;
}

std::int32_t OStreamBytes::write(const std::uint8_t* data, std::int32_t size)
{
    m_lastError.set(err::ok());
    // Tested before the pointer, so null data with size 0 is an empty write and no error. A
    // refused write returns 0 as well; lastError() tells the two apart.
    if (size < 1)
        return 0;
    if (!data) {
        m_lastError.set(err::libError(err::InvalidArgument));
        return 0;
    }
    sync::ScopedLock guard(&m_bytes);
    m_bytes.value().insert(m_bytes.value().end(), data, data + size);
    return size;
}

std::string OStreamBytes::toHex() const
{
    // The lock keeps a write from moving the vector's storage while its bytes are being converted.
    sync::ScopedLock guard(&m_bytes);
    return util::toHex(m_bytes.value().data(), m_bytes.value().size());
}

} // namespace quarvel::io

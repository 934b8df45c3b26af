/*
 * Serves files as input streams in two ways: straight from a descriptor, or through the C library
 * in pieces that end at line feeds. In both, open() measures the file and stores its size with a
 * position of 0, read() advances the position by what it delivered, and isAtBegin() and isAtEnd()
 * are worked out from those numbers. Handle and options of the raw stream sit under separate
 * locks, each held only for a short step. Failures of open() are returned, while those of read()
 * are left in lastError().
 */
#include "foundation/io/file_streams.h"

#include "foundation/text/strings.h"
#include "foundation/text/text_encoding.h"

#include <algorithm>
#include <cerrno>
#include <string>
#include <utility>

namespace quarvel::io {

namespace internal {

template <typename PathChar>
IStreamFile<PathChar>::~IStreamFile()
{
    close();
}

template <typename PathChar>
int IStreamFile<PathChar>::descriptor() const
{
    sync::ScopedLock guard(&m_handle);
    return m_handle.value().get();
}

template <typename PathChar>
SErrorCode IStreamFile<PathChar>::open(const PathChar* path)
{
    if (!path || !*path)
        return err::libError(err::InvalidArgument);
    return openFileSystemPath(util::wideToUtf8(path));
}

template <typename PathChar>
SErrorCode IStreamFile<PathChar>::openFileSystemPath(const std::string& path)
{
    if (path.empty())
        return err::libError(err::InvalidArgument);
    if (descriptor() >= 0)
        return err::libError(err::AlreadyOpen);
    // Clears what an earlier read left. The failures below are only returned, so lastError() still
    // says ok after them.
    m_lastError.set(err::ok());

    platform::Fd handle;
    const std::uint32_t openError = platform::openFileForReading(path, handle);
    if (openError != 0)
        return {err::Win32, static_cast<std::int32_t>(openError)};
    // The handle stays local until the size is known, so a failure here leaves the stream not open
    // and a later open() is not refused as a second one.
    std::int64_t fileSize = 0;
    const std::uint32_t sizeError = platform::fileSize(handle.get(), &fileSize);
    if (sizeError != 0)
        return {err::Win32, static_cast<std::int32_t>(sizeError)};
    {
        sync::ScopedLock guard(&m_handle);
        m_handle.value() = std::move(handle);
    }
    m_options.set({fileSize, 0});
    return err::ok();
}

// Puts the stream back to its unopened state: size() gives 0, isAtEnd() gives true and open() is
// accepted again. The last read error is kept.
template <typename PathChar>
void IStreamFile<PathChar>::close()
{
    {
        sync::ScopedLock guard(&m_handle);
        m_handle.value().reset();
    }
    m_options.set({});
}

template <typename PathChar>
SErrorCode IStreamFile<PathChar>::fileStatus(platform::FileStatus* status) const
{
    // Held across the system call, so that close() cannot take the descriptor away while its
    // status is being read.
    sync::ScopedLock guard(&m_handle);
    if (!m_handle.value().valid())
        return err::libError(err::NotOpen);
    const std::uint32_t error = platform::fileStatus(m_handle.value().get(), status);
    return error == 0 ? err::ok() : SErrorCode{err::Win32, static_cast<std::int32_t>(error)};
}

template <typename PathChar>
bool IStreamFile<PathChar>::isAtBegin() const
{
    return descriptor() >= 0 && m_options.get().position == 0;
}

template <typename PathChar>
bool IStreamFile<PathChar>::isAtEnd() const
{
    if (descriptor() < 0)
        return true;
    const SFileOptions options = m_options.get();
    // Goes by the size at open, not by the real end. If a file of 100 bytes grows to 150, this
    // turns true at position 100 although read() would still deliver the other 50.
    return options.position >= options.size;
}

template <typename PathChar>
std::int64_t IStreamFile<PathChar>::size() const
{
    return m_options.get().size;
}

template <typename PathChar>
bool IStreamFile<PathChar>::read(std::uint8_t* buffer, std::int32_t size, std::uint32_t* got)
{
    bool result = false;
    if (!startRead(m_lastError, buffer, size, got, result))
        return result;
    const int fd = descriptor();
    if (fd < 0) {
        m_lastError.set(err::libError(err::NotOpen));
        return false;
    }
    // The size at open does not bound the read: a file that is still being
    // written is read as far as it reaches, as the system's own tools do.
    // Whether its end came too early (the file shrank) is the reader's to
    // judge against the size it was told.
    std::uint32_t bytesRead = 0;
    const std::uint32_t readError =
        platform::readFile(fd, buffer, static_cast<std::uint32_t>(size), &bytesRead);
    if (readError != 0) {
        m_lastError.set({err::Win32, static_cast<std::int32_t>(readError)});
        return false;
    }
    // The end of the file leaves the position and *got as they are.
    if (bytesRead == 0)
        return false;
    {
        sync::ScopedLock guard(&m_options);
        m_options.value().position += bytesRead;
    }
    *got = bytesRead;
    return true;
}

template class IStreamFile<char16_t>;

} // namespace internal

IStreamUtf8File::~IStreamUtf8File()
{
    sync::ScopedLock guard(&m_options);
    if (m_options.value().file)
        std::fclose(m_options.value().file);
    m_options.value() = {};
}

SErrorCode IStreamUtf8File::open(const char* path)
{
    if (!path || !*path)
        return err::libError(err::InvalidArgument);
    if (m_options.get().file)
        return err::libError(err::AlreadyOpen);
    m_lastError.set(err::ok());

    // Plain binary mode: the bytes arrive unchanged and are served as they are.
    platform::CFile file = platform::openCFileForReading(path, platform::EReadEnd::AtReportedSize);
    // Until release() at the end hands it to the options, the file belongs to this local, so each
    // early return lets go of it.
    if (!file)
        return {err::CRuntime, errno};
    if (std::fseek(file.get(), 0, SEEK_END) != 0)
        return err::libError(err::SeekFailed);
    // The size is the offset of the file's end. The seek back to 0 is needed for the mark to be
    // read from the first byte.
    const long measured = std::ftell(file.get());
    if (measured < 0 || std::fseek(file.get(), 0, SEEK_SET) != 0)
        return err::libError(err::SeekFailed);

    std::uint32_t encoding = file::None;
    // A file of 0 or 1 byte is too short for a mark and keeps the encoding None. Otherwise 2 to 4
    // bytes are looked at, as many as the file has.
    if (measured >= 2) {
        std::uint8_t head[4] = {};
        const std::size_t want = static_cast<std::size_t>(std::min<long>(measured, 4));
        if (std::fread(head, 1, want, file.get()) != want)
            return err::libError(err::ReadFailed);
        encoding = file::internal::encodingOfMark(head, want);
    }
    // Reading the head moved the file on by up to 4 bytes. This puts it right behind the mark, so
    // that text bytes among those 4 are served too.
    if (std::fseek(file.get(), file::internal::markLength(encoding), SEEK_SET) != 0)
        return err::libError(err::SeekFailed);

    // The options are copied whole under their lock: the stream they hold
    // is the destructor's to close.
    m_options.set({measured, 0, file.release(), encoding});
    return err::ok();
}

bool IStreamUtf8File::isAtBegin() const
{
    const SFileOptions options = m_options.get();
    return options.file && options.position == 0;
}

bool IStreamUtf8File::isAtEnd() const
{
    const SFileOptions options = m_options.get();
    return !options.file || options.position >= options.size;
}

std::int64_t IStreamUtf8File::size() const
{
    return m_options.get().size;
}

bool IStreamUtf8File::read(std::uint8_t* buffer, std::int32_t size, std::uint32_t* got)
{
    bool result = false;
    if (!internal::startRead(m_lastError, buffer, size, got, result))
        return result;
    const SFileOptions options = m_options.get();
    if (!options.file) {
        m_lastError.set(err::libError(err::NotOpen));
        return false;
    }
    // Reached at the end of a file without a mark, whose position can equal its size; no code is
    // set here.
    if (isAtEnd())
        return false;
    const std::int64_t count = std::min<std::int64_t>(size, options.size - options.position);

    std::int64_t delivered = 0;
    // The line feed is delivered as the last byte of its piece. With "ab\ncd" and a buffer of 16
    // the first read gives 3 bytes, "ab\n", and the second gives "cd". With a buffer of 2 the
    // pieces are "ab", "\n" and "cd".
    while (delivered < count) {
        const int c = std::fgetc(options.file);
        if (c == EOF)
            break;
        buffer[delivered++] = static_cast<std::uint8_t>(c);
        if (c == '\n')
            break;
    }
    // Take a file of 10 bytes with a 3-byte mark: after 7 bytes the position is 7, the count comes
    // out as 3, and the first fgetc finds the end. That gives EndOfInput. An error after some
    // bytes were read still delivers those bytes.
    if (delivered == 0) {
        const bool readError = std::ferror(options.file) != 0;
        m_lastError.set(err::libError(readError ? err::ReadFailed : err::EndOfInput));
        return false;
    }
    {
        sync::ScopedLock guard(&m_options);
        m_options.value().position += delivered;
    }
    *got = static_cast<std::uint32_t>(delivered);
    return true;
}

} // namespace quarvel::io

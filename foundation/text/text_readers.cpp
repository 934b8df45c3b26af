#include "foundation/text/text_readers.h"

#include "foundation/text/text_decoding.h"
#include "platform/file.h"
#include "platform/paths.h"

#include <cerrno>

namespace quarvel::file {

namespace {

constexpr std::size_t ReadBlock = 4096;

// The open file's bytes as a stream, for the decoder. Owned by one reader and
// used by its thread only.
class CFileInStream : public io::internal::IIStream<char> {
public:
    explicit CFileInStream(std::FILE* file) : m_file(file) {}

    bool isAtBegin() const override { return !m_delivered && !std::feof(m_file); }
    bool isAtEnd() const override { return std::feof(m_file) != 0; }
    // The decoder never asks; a text file's length in characters is unknown.
    std::int64_t size() const override { return -1; }
    SErrorCode lastError() const override { return m_lastError; }

    bool read(std::uint8_t* buffer, std::int32_t size, std::uint32_t* got) override
    {
        m_lastError = err::ok();
        if (size <= 0) {
            *got = 0;
            return true;
        }
        const std::size_t n = std::fread(buffer, 1, static_cast<std::size_t>(size), m_file);
        if (n == 0) {
            if (std::ferror(m_file))
                m_lastError = err::libError(err::ReadFailed);
            return false;
        }
        m_delivered = true;
        *got = static_cast<std::uint32_t>(n);
        return true;
    }

private:
    std::FILE* m_file;
    bool m_delivered = false;
    SErrorCode m_lastError{};
};

} // namespace

namespace internal {

SErrorCode SOpenTextFile::prepare(const std::string& filePath)
{
    lastError = err::ok();
    if (file)
        return err::libError(err::ReaderAlreadyOpen);
    if (filePath.empty())
        return err::libError(err::EmptyPath);
    if (!platform::isRegularFile(filePath))
        return err::libError(err::FileNotFound);
    // A failed detection is not passed on: the file may still open, without a mark.
    detectTextEncoding(detected, filePath);
    return err::ok();
}

SErrorCode SOpenTextFile::rewind()
{
    if (!file)
        return err::libError(err::NotOpen);
    std::clearerr(file.get());
    if (std::fseek(file.get(), markLength(detected), SEEK_SET) != 0)
        return err::libError(err::SeekFailed);
    return err::ok();
}

void SOpenTextFile::close()
{
    file.reset();
    path.clear();
    detected = None;
    lastError = err::ok();
}

} // namespace internal

Utf8FileReader::~Utf8FileReader()
{
    close();
}

SErrorCode Utf8FileReader::open(const std::string& path, std::uint32_t /*encodingHint*/)
{
    const SErrorCode prepared = m_open.prepare(path);
    if (!err::isOk(prepared))
        return prepared;
    // Plain binary mode: the bytes arrive unchanged.
    m_open.file = platform::openCFileForReading(path);
    if (!m_open.file)
        return {err::CRuntime, errno};
    const SErrorCode rewound = m_open.rewind();
    if (!err::isOk(rewound)) {
        m_open.file.reset();
        return rewound;
    }
    m_open.path = path;
    return err::ok();
}

void Utf8FileReader::close()
{
    m_open.close();
}

SErrorCode Utf8FileReader::rewind()
{
    return m_open.rewind();
}

std::string Utf8FileReader::readAll()
{
    // Not open gives {5, 104} from the rewind.
    m_open.lastError = rewind();
    if (!err::isOk(m_open.lastError))
        return {};
    std::string text;
    char block[ReadBlock];
    std::size_t n = 0;
    while ((n = std::fread(block, 1, sizeof block, m_open.file.get())) > 0)
        text.append(block, n);
    if (std::ferror(m_open.file.get()))
        m_open.lastError = err::libError(err::ReadFailed);
    return text;
}

bool Utf8FileReader::readLine(std::string& line)
{
    m_open.lastError = err::ok();
    if (!m_open.file) {
        m_open.lastError = err::libError(err::NotOpen);
        return false;
    }
    if (std::feof(m_open.file.get()))
        return false;
    // A read that failed before stays failed: without this stop every later
    // call would hand out another empty line.
    if (std::ferror(m_open.file.get())) {
        m_open.lastError = err::libError(err::ReadFailed);
        return false;
    }
    line.clear();
    for (;;) {
        const int c = std::fgetc(m_open.file.get());
        if (c == EOF) {
            if (std::ferror(m_open.file.get()))
                m_open.lastError = err::libError(err::ReadFailed);
            return true;
        }
        if (c == '\n')
            return true;
        line += static_cast<char>(c);
    }
}

namespace internal {

template <typename CharT>
TextFileReader<CharT>::TextFileReader() = default;

template <typename CharT>
TextFileReader<CharT>::~TextFileReader()
{
    close();
}

template <typename CharT>
SErrorCode TextFileReader<CharT>::open(const std::string& path, std::uint32_t encodingHint)
{
    const SErrorCode prepared = m_open.prepare(path);
    if (!err::isOk(prepared))
        return prepared;
    switch (m_open.detected) {
    case None: m_readEncoding = encodingHint; break;
    case Utf8:
    case Utf16BE: m_readEncoding = m_open.detected; break;
    default: m_readEncoding = Utf16LE; break;
    }

    m_open.file = platform::openCFileForReading(path);
    if (!m_open.file)
        return err::libError(err::FileNotOpened);
    m_open.path = path;

    // The mark decides; without one the hint, when it names a decoder.
    std::uint32_t decodeAs = m_open.detected;
    if (decodeAs == None)
        decodeAs = (m_readEncoding == Utf16BE || m_readEncoding == Utf16LE) ? m_readEncoding : Utf8;
    m_bytes = std::make_unique<CFileInStream>(m_open.file.get());
    m_decoder = std::make_unique<TextDecoder>(*m_bytes, decodeAs);
    return rewind();
}

template <typename CharT>
void TextFileReader<CharT>::close()
{
    m_decoder.reset();
    m_bytes.reset();
    m_open.close();
}

template <typename CharT>
SErrorCode TextFileReader<CharT>::rewind()
{
    const SErrorCode code = m_open.rewind();
    if (err::isOk(code))
        m_decoder->restart();
    return code;
}

template <typename CharT>
std::string TextFileReader<CharT>::readAll()
{
    m_open.lastError = rewind();
    if (!err::isOk(m_open.lastError))
        return {};
    std::string text = m_decoder->readAll();
    if (m_decoder->failed())
        m_open.lastError = err::libError(err::ReadFailed);
    return text;
}

template <typename CharT>
bool TextFileReader<CharT>::readLine(std::string& line)
{
    m_open.lastError = err::ok();
    if (!m_decoder) {
        m_open.lastError = err::libError(err::NotOpen);
        return false;
    }
    const bool more = m_decoder->readLine(line);
    // A line cut by a failed read must not pass for a whole one: the
    // properties reader drops it on this code.
    if (m_decoder->failed())
        m_open.lastError = err::libError(err::ReadFailed);
    return more;
}

template class TextFileReader<char>;

} // namespace internal

} // namespace quarvel::file

#pragma once
// Text files read as UTF-8: the reader interface, a reader that takes every
// file as UTF-8, and a reader that decodes UTF-8 or UTF-16 by the file's
// byte-order mark (or the caller's hint when there is none).

#include "foundation/errors/error_records.h"
#include "foundation/io/streams.h"
#include "foundation/text/text_encoding.h"
#include "platform/fd.h"

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

namespace quarvel::file {

namespace internal {

class TextDecoder;

// The open file both readers keep, and the steps of theirs that are the same.
struct SOpenTextFile {
    platform::CFile file;
    std::string path;              // empty when closed
    std::uint32_t detected = None; // the mark found at open
    SErrorCode lastError{};

    // Clears the last error, checks the path and detects its mark:
    // {5, 54} already open, {5, 40} empty path, {5, 41} no regular file there.
    SErrorCode prepare(const std::string& filePath);
    // To the first byte after the mark: {5, 104} not open, {5, 204} seek failed.
    SErrorCode rewind();
    // Closes the file and forgets path, mark and last error.
    void close();
};

} // namespace internal

template <typename CharT>
class ITextFileReader {
public:
    virtual ~ITextFileReader() = default;
    // {5, 54} already open, {5, 40} empty path, {5, 41} no regular file there
    // (nothing, a folder, a FIFO, a device). A pseudo-file is read to the end
    // of its data, whatever size it reports.
    virtual SErrorCode open(const std::string& path, std::uint32_t encodingHint) = 0;
    virtual void close() = 0;
    virtual bool isOpen() const = 0;
    virtual std::string path() const = 0;
    virtual std::uint32_t detectedEncoding() const = 0;
    virtual std::uint32_t readEncoding() const = 0;
    // What the last readAll or readLine left; open sets {0, 0}.
    virtual SErrorCode lastError() const = 0;
    // The whole text after the mark; on a read error the text read so far.
    virtual std::string readAll() = 0;
    // False when not open, or once the text ended (or failed) in an earlier call.
    virtual bool readLine(std::string& line) = 0;
    // Back to the first byte after the mark. {5, 104} not open, {5, 204} seek failed.
    virtual SErrorCode rewind() = 0;
};

// Takes the bytes after the mark as UTF-8, unchanged.
class Utf8FileReader : public ITextFileReader<char> {
public:
    Utf8FileReader() = default;
    ~Utf8FileReader() override;
    Utf8FileReader(const Utf8FileReader&) = delete;
    Utf8FileReader& operator=(const Utf8FileReader&) = delete;

    // The hint is not used. {3, errno} when the C library cannot open the file.
    SErrorCode open(const std::string& path, std::uint32_t encodingHint = None) override;
    void close() override;
    bool isOpen() const override { return m_open.file != nullptr; }
    std::string path() const override { return m_open.path; }
    std::uint32_t detectedEncoding() const override { return m_open.detected; }
    std::uint32_t readEncoding() const override { return Utf8; }
    SErrorCode lastError() const override { return m_open.lastError; }
    // {5, 45} in the last error on a read error.
    std::string readAll() override;
    bool readLine(std::string& line) override;
    SErrorCode rewind() override;

private:
    internal::SOpenTextFile m_open;
};

namespace internal {

// Decodes UTF-8, UTF-16 BE or UTF-16 LE into UTF-8. A file with a UTF-32 mark
// is read, past its mark, as UTF-16 little-endian (there is no UTF-32 decoder).
template <typename CharT>
class TextFileReader : public ITextFileReader<CharT> {
public:
    TextFileReader();
    ~TextFileReader() override;
    TextFileReader(const TextFileReader&) = delete;
    TextFileReader& operator=(const TextFileReader&) = delete;

    // Without a mark the hint chooses: 20 UTF-16 BE, 21 UTF-16 LE, anything
    // else UTF-8. {5, 42} the file cannot be opened.
    SErrorCode open(const std::string& path, std::uint32_t encodingHint = None) override;
    void close() override;
    bool isOpen() const override { return m_open.file != nullptr; }
    std::string path() const override { return m_open.path; }
    std::uint32_t detectedEncoding() const override { return m_open.detected; }
    std::uint32_t readEncoding() const override { return m_readEncoding; }
    SErrorCode lastError() const override { return m_open.lastError; }
    // {5, 45} in the last error when the file fails part-way.
    std::string readAll() override;
    // Malformed text is skipped, never reported. A line cut by a failed
    // read, and every call after it, leaves {5, 45} in the last error.
    bool readLine(std::string& line) override;
    SErrorCode rewind() override;

private:
    SOpenTextFile m_open;
    std::unique_ptr<io::internal::IIStream<char>> m_bytes;
    std::unique_ptr<TextDecoder> m_decoder;
    std::uint32_t m_readEncoding = None;
};

} // namespace internal

} // namespace quarvel::file

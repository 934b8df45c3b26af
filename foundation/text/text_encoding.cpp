#include "foundation/text/text_encoding.h"

#include "platform/file.h"
#include "platform/paths.h"

#include <cstdio>
#include <cstring>

namespace quarvel::file {

namespace internal {

std::uint32_t encodingOfMark(const std::uint8_t* bytes, std::size_t count)
{
    auto startsWith = [&](const char* mark, std::size_t length) {
        return count >= length && std::memcmp(bytes, mark, length) == 0;
    };
    if (startsWith("\x00\x00\xFE\xFF", 4))
        return Utf32BE;
    if (startsWith("\xFF\xFE\x00\x00", 4))
        return Utf32LE;
    if (startsWith("\xEF\xBB\xBF", 3))
        return Utf8;
    if (startsWith("\xFE\xFF", 2))
        return Utf16BE;
    if (startsWith("\xFF\xFE", 2))
        return Utf16LE;
    return None;
}

long markLength(std::uint32_t encoding)
{
    switch (encoding) {
    case Utf8: return 3;
    case Utf16BE:
    case Utf16LE: return 2;
    case Utf32BE:
    case Utf32LE: return 4;
    default: return 0;
    }
}

} // namespace internal

SErrorCode detectTextEncoding(std::uint32_t& encoding, const std::string& path)
{
    encoding = None;
    if (path.empty())
        return err::libError(err::EmptyPath);
    if (!platform::isRegularFile(path))
        return err::libError(err::FileNotFound);
    const platform::CFile file = platform::openCFileForReading(path);
    if (!file)
        return err::libError(err::FileNotOpened);
    std::uint8_t head[4] = {};
    std::size_t count = 0;
    for (int c = 0; count < sizeof head && (c = std::fgetc(file.get())) != EOF; ++count)
        head[count] = static_cast<std::uint8_t>(c);
    encoding = internal::encodingOfMark(head, count);
    return err::ok();
}

} // namespace quarvel::file

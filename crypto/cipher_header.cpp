#include "crypto/cipher_header.h"

#include "platform/random.h"

#include <cryptopp/keccak.h>

#include <cstring>

namespace quarvel::cryptopp::internal {

namespace {

constexpr std::size_t checkBlockSize = 256;
constexpr std::size_t versionOffset = 0;
constexpr std::size_t checkValueOffset = 2;
constexpr std::size_t dataSizeOffset = 40;
constexpr std::size_t randomBytesOffset = 48;

void storeLittleEndian(std::uint8_t* out, std::uint64_t value, std::size_t bytes)
{
    for (std::size_t i = 0; i < bytes; ++i)
        out[i] = static_cast<std::uint8_t>(value >> (8 * i));
}

std::uint64_t loadLittleEndian(const std::uint8_t* in, std::size_t bytes)
{
    std::uint64_t value = 0;
    for (std::size_t i = bytes; i > 0; --i)
        value = (value << 8) | in[i - 1];
    return value;
}

} // namespace

void storeCipherHeader(const SCipherHeader& header, std::uint8_t* out)
{
    std::memset(out, 0, cipherHeaderSize);
    storeLittleEndian(out + versionOffset, header.version, 2);
    std::memcpy(out + checkValueOffset, header.checkValue, checkValueSize);
    storeLittleEndian(out + dataSizeOffset, header.dataSize, 8);
    std::memcpy(out + randomBytesOffset, header.randomBytes, headerRandomByteCount);
}

SCipherHeader loadCipherHeader(const std::uint8_t* in)
{
    SCipherHeader header;
    header.version = static_cast<std::uint16_t>(loadLittleEndian(in + versionOffset, 2));
    std::memcpy(header.checkValue, in + checkValueOffset, checkValueSize);
    header.dataSize = loadLittleEndian(in + dataSizeOffset, 8);
    std::memcpy(header.randomBytes, in + randomBytesOffset, headerRandomByteCount);
    return header;
}

SError computeHeaderCheckValue(std::uint8_t* out, std::uint32_t algorithmId, std::uint64_t dataSize)
{
    if (!out)
        return {err::Library, err::NullPointer, 0, 0};
    try {
        std::uint8_t block[checkBlockSize] = {};
        storeLittleEndian(block, algorithmId, 4);
        storeLittleEndian(block + 4, dataSize, 8);
        std::memcpy(block + 12, checkValueMarker, sizeof(checkValueMarker) - 1);
        CryptoPP::Keccak_256 hash;
        hash.Update(block, sizeof(block));
        hash.Final(out);
        return {};
    } catch (const CryptoPP::Exception& e) {
        return {err::CryptoPP, static_cast<std::int32_t>(e.GetErrorType()), err::Library, err::CheckValueException};
    } catch (...) {
        return {err::CryptoPP, CryptoPP::Exception::OTHER_ERROR, err::Library, err::CheckValueException};
    }
}

SError makeCipherHeader(std::uint32_t algorithmId, std::uint64_t dataSize, SCipherHeader& header)
{
    std::uint8_t checkValue[checkValueSize] = {};
    const SError result = computeHeaderCheckValue(checkValue, algorithmId, dataSize);
    if (!err::isOk(result))
        return result;
    header.version = cipherHeaderVersion;
    std::memcpy(header.checkValue, checkValue, checkValueSize);
    header.dataSize = dataSize;
    std::memset(header.randomBytes, 0, headerRandomByteCount);
    return {};
}

SErrorCode randomizeHeaderBytes(SCipherHeader& header)
{
    const std::uint32_t failure = platform::randomBytes(header.randomBytes, headerRandomByteCount);
    if (failure != 0)
        return {err::Win32, static_cast<std::int32_t>(failure)};
    return err::ok();
}

} // namespace quarvel::cryptopp::internal

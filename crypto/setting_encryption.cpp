/*
 * Runs a short text through the Blowfish-CBC classes in memory. Each direction joins an input
 * stream, a cipher object and a byte collector, and writes the caller's string only after the
 * cipher reports success.
 */
#include "crypto/setting_encryption.h"

#include "crypto/blowfish_cbc.h"
#include "foundation/io/memory_streams.h"

namespace quarvel::crypto {

SError encryptStringToHex(std::string& hexOut, const std::string& plain, const std::string& password)
{
    io::internal::IStreamText<char> in;
    in.open(plain.c_str());
    io::OStreamBytes out;
    cryptopp::internal::BlowfishCbcEncryptor encryptor;
    // Only the pass phrase up to its first NUL takes effect, here and in decryption alike.
    const SError result = encryptor.encryptWithPassword(&in, &out, password.c_str(), true, nullptr, nullptr);
    if (!err::isOk(result))
        return result;
    hexOut = out.toHex();
    return {};
}

SError decryptStringFromHex(std::string& plainOut, const std::string& hexText, const std::string& password)
{
    io::internal::IStreamHexText<char> in;
    const SErrorCode opened = in.open(hexText.c_str());
    if (!err::isOk(opened))
        return {opened.type, opened.code, 0, 0};
    io::OStreamBytes out;
    cryptopp::internal::BlowfishCbcDecryptor decryptor;
    const SError result = decryptor.decryptWithPassword(&in, &out, password.c_str(), nullptr, nullptr);
    if (!err::isOk(result))
        return result;
    // Copied by length, so NUL bytes in the decrypted data survive.
    const std::vector<char> bytes = out.bytes();
    plainOut.assign(bytes.begin(), bytes.end());
    return {};
}

} // namespace quarvel::crypto

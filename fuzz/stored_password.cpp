// The stored proxy password's decryption: the settings file holds the
// hexadecimal cipher text, so whatever it holds reaches the header and
// cipher reader. The first byte picks the road:
//   0  the rest as stored text, decrypted with the default pass phrase;
//   1  the rest encrypted, then decrypted: the plain text must come back;
//   2  the first half encrypted, then the cipher text's digits changed at
//      the places the second half names, then decrypted: near-valid text
//      reaches the reader's checks past the header.
// What decrypts goes through the check that it is a password at all.
#include "app/settings/proxy_password.h"
#include "crypto/setting_encryption.h"
#include "foundation/errors/error_records.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace quarvel::crypto;
    if (size == 0)
        return 0;
    const std::string phrase = quarvel::settings::defaultProxyPassPhrase;
    const std::string rest(reinterpret_cast<const char*>(data + 1), size - 1);
    std::string plain;
    switch (data[0] % 3) {
    case 0:
        if (quarvel::err::isOk(decryptStringFromHex(plain, rest, phrase)))
            quarvel::settings::isStorablePassword(plain);
        break;
    case 1: {
        const std::string text = rest.substr(0, rest.find('\0'));
        std::string hex;
        if (!quarvel::err::isOk(encryptStringToHex(hex, text, phrase)))
            std::abort();
        if (!text.empty() && (!quarvel::err::isOk(decryptStringFromHex(plain, hex, phrase)) || plain != text))
            std::abort();
        break;
    }
    default: {
        const std::string text = rest.substr(0, rest.size() / 2);
        std::string hex;
        encryptStringToHex(hex, text.substr(0, text.find('\0')), phrase);
        if (hex.empty())
            return 0;
        static const char digits[] = "0123456789ABCDEF";
        for (std::size_t i = rest.size() / 2; i + 1 < rest.size(); i += 2) {
            const auto at = static_cast<std::uint8_t>(rest[i]) * 256u + static_cast<std::uint8_t>(rest[i + 1]);
            hex[at % hex.size()] = digits[static_cast<std::uint8_t>(rest[i + 1]) % 16];
        }
        if (quarvel::err::isOk(decryptStringFromHex(plain, hex, phrase)))
            quarvel::settings::isStorablePassword(plain);
        break;
    }
    }
    return 0;
}

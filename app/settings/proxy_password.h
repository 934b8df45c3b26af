#pragma once
// The stored proxy password: encrypted on its way into the settings and
// decrypted on its way out, as the main window's setting hooks do it.

#include <QVariant>

#include <string>

namespace quarvel::settings {

// The pass phrase of the stored password unless "NetProxyPassPhrase" holds
// another. Changing it makes every stored password unreadable.
inline constexpr const char* defaultProxyPassPhrase = "Qv7";

std::string proxyPassPhrase();

// True for UTF-8 text without control characters (U+0000 to U+001F, U+007F
// to U+009F): what a password is, and so what is stored and read back. The
// stored value's check covers only its header, and damaged data decrypts to
// other bytes, seldom to such text.
bool isStorablePassword(const std::string& password);

// For the key "NetProxyPassword" (ASCII case ignored) and a valid, non-empty
// value: `out` becomes the decrypted text and the result is true. Anything
// else, a failed decryption and one that is no storable password included,
// gives false with `out` untouched.
bool decryptProxyPassword(const char* key, const QVariant& value, QVariant& out);

// The same tests, the password's included; `out` becomes the upper-case
// hexadecimal cipher text.
bool encryptProxyPassword(const char* key, const QVariant& value, QVariant& out);

} // namespace quarvel::settings

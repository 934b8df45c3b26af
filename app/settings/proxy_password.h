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

// For the key "NetProxyPassword" (ASCII case ignored) and a valid, non-empty
// value: `out` becomes the decrypted text and the result is true. Anything
// else, a failed decryption included, gives false with `out` untouched.
bool decryptProxyPassword(const char* key, const QVariant& value, QVariant& out);

// The same tests; `out` becomes the upper-case hexadecimal cipher text.
bool encryptProxyPassword(const char* key, const QVariant& value, QVariant& out);

} // namespace quarvel::settings

#pragma once
// Values read back from the settings store, each with its check, so every
// reader applies the same rules.

#include "app/settings/net_proxy.h"
#include "crypto/hash_catalogue.h"

#include <QSettings>

#include <cstdint>
#include <optional>

namespace quarvel::settings {

// 1, 10, 20, 100, 200 and 300; only 1 and 300 have engines, the others are
// accepted all the same when read back from stored data.
bool isKnownLibraryType(std::int32_t libraryType);

// The stored default algorithm when "UseDefaultAlgorithmAtStarting" is true
// and both stored fields pass their checks; otherwise false and `out` is
// left as it was.
bool readDefaultAlgorithm(SHashAlgId& out);

// "LocaleId" as a plain number, so the file stays readable; the unsigned long
// blob of earlier versions still reads back (settings_codec.h).
void writeLocaleId(QSettings& settings, std::uint32_t localeId);

// The stored number whatever row it names, the default locale's when none
// can be read; empty only for a value that is no unsigned 32-bit number.
// `isKnownLocaleId` decides whether the row exists.
std::optional<std::uint32_t> readLocaleId(QSettings& settings);

// The stored proxy as the settings hold it, the password aside: it is stored
// encrypted, and its decryption is the caller's.
struct SStoredProxy {
    // Address and login trimmed; the port's number as stored, also one that
    // is no port (70000), and 0 when the stored text is no number by the port
    // rule (proxy_port.h), so that the connection test refuses it instead of
    // another port taking its place; the kind only when it is a known one,
    // else 0.
    web::internal::NetProxy<char> proxy;
    // Empty when the stored mode is none of the three.
    std::optional<web::EProxySelectType> selectType;
};

SStoredProxy readStoredProxy(const QSettings& settings);

} // namespace quarvel::settings

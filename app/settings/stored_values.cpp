/*
 * Turns raw stored values into checked ones, so that callers need not handle a QVariant. What a
 * failed check does differs by reader: the algorithm reader returns false, the locale reader
 * returns nothing, and the proxy reader keeps its other fields and leaves the refused one empty or
 * 0. The locale and proxy functions work on the settings object passed in, while the algorithm
 * reader opens its own.
 */
#include "app/settings/stored_values.h"

#include "app/settings/app_settings.h"
#include "app/settings/proxy_port.h"
#include "app/settings/settings_keys.h"
#include "i18n/locale_table.h"

#include <QVariant>

namespace quarvel::settings {

namespace {

std::string trimmedUtf8(const QVariant& value)
{
    return value.toString().trimmed().toStdString();
}

// By the port rule here too: QSettings hands back a value set in this
// process as it was set, without the file's decoding.
std::uint32_t portFrom(const QVariant& value)
{
    return web::portNumber(value.toString().toStdString()).value_or(0);
}

bool isKnownProxyType(int type)
{
    switch (type) {
    case 1:
    case 2:
    case 10:
    case 20:
    case 30:
    case 50:
    case 51:
        return true;
    default:
        return false;
    }
}

} // namespace

bool isKnownLibraryType(std::int32_t libraryType)
{
    switch (libraryType) {
    case 1:
    case 10:
    case 20:
    case 100:
    case 200:
    case 300:
        return true;
    default:
        return false;
    }
}

bool readDefaultAlgorithm(SHashAlgId& out)
{
    CAppSettings settings;
    const QVariant use = settings.value(keyUseDefaultAlgorithmAtStarting, true);
    if (!use.isValid() || !use.toBool())
        return false;
    // Built-in defaults stand in for missing fields, so a store with neither key still puts the
    // built-in pair through the checks below.
    const QVariant library = settings.value(keyDefaultCryptoLibrary, crypto::defaultHashAlgId.libraryType);
    const QVariant algorithm = settings.value(keyDefaultCryptoHashAlgorithm, crypto::defaultHashAlgId.algorithmId);
    if (!library.isValid() || !algorithm.isValid())
        return false;
    // Text that is no number converts to 0, which isKnownLibraryType refuses.
    const std::int32_t libraryType = library.toInt();
    const std::int32_t algorithmId = algorithm.toInt();
    if (!isKnownLibraryType(libraryType) || !crypto::isKnownHashAlgId(algorithmId))
        return false;
    out = SHashAlgId{libraryType, algorithmId};
    return true;
}

void writeLocaleId(QSettings& settings, std::uint32_t localeId)
{
    settings.setValue(keyLocaleId, QVariant(static_cast<uint>(localeId)));
}

std::optional<std::uint32_t> readLocaleId(QSettings& settings)
{
    const QVariant stored = settings.value(keyLocaleId, QVariant(static_cast<uint>(i18n::defaultLocaleId)));
    if (!stored.isValid())
        return std::nullopt;
    bool ok = false;
    // toUInt returns 0 for text such as "abc", so only the flag tells a failure from a stored 0.
    const uint id = stored.toUInt(&ok);
    if (!ok)
        return std::nullopt;
    return static_cast<std::uint32_t>(id);
}

SStoredProxy readStoredProxy(const QSettings& settings)
{
    SStoredProxy stored;
    stored.proxy.host = trimmedUtf8(settings.value(keyNetProxyServer, QString()));
    stored.proxy.login = trimmedUtf8(settings.value(keyNetProxyLogin, QString()));
    stored.proxy.port = portFrom(settings.value(keyNetProxyPort, 0));
    const int type = settings.value(keyNetProxyType, 0).toInt();
    // A kind such as 3 is in no case of the switch, so the field stays as SStoredProxy set it up.
    if (isKnownProxyType(type))
        stored.proxy.type = static_cast<std::uint32_t>(type);
    const int mode = settings.value(keyNetProxySelectType, 0).toInt();
    // Checked before the cast, so that -1 or a number above ProxyManual leaves selectType empty
    // instead of becoming an enum value without a name.
    if (mode >= 0 && mode <= static_cast<int>(web::ProxyManual))
        stored.selectType = static_cast<web::EProxySelectType>(mode);
    return stored;
}

} // namespace quarvel::settings

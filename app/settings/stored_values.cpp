#include "app/settings/stored_values.h"

#include "app/settings/app_settings.h"
#include "app/settings/settings_keys.h"
#include "i18n/locale_table.h"

#include <QVariant>

namespace quarvel::settings {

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
    const QVariant library = settings.value(keyDefaultCryptoLibrary, crypto::defaultHashAlgId.libraryType);
    const QVariant algorithm = settings.value(keyDefaultCryptoHashAlgorithm, crypto::defaultHashAlgId.algorithmId);
    if (!library.isValid() || !algorithm.isValid())
        return false;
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
    const uint id = stored.toUInt(&ok);
    if (!ok)
        return std::nullopt;
    return static_cast<std::uint32_t>(id);
}

} // namespace quarvel::settings

#include "app/settings/settings_file.h"

#include <mutex>

namespace quarvel::settings {

void registerKeptLine()
{
    static std::once_flag once;
    std::call_once(once, [] {
        qRegisterMetaType<KeptLine>();
        QMetaType::registerEqualsComparator<KeptLine>();
    });
}

bool operator==(const KeptLine& a, const KeptLine& b)
{
    return a.prefix == b.prefix && a.header == b.header && a.key == b.key && a.text == b.text;
}

QSettings::Format settingsFileFormat()
{
    // Keys keep their case, as in Qt's native format on Linux.
    static const QSettings::Format format =
        QSettings::registerFormat(QStringLiteral("conf"), readSettingsFile, writeSettingsFile, Qt::CaseSensitive);
    return format;
}

} // namespace quarvel::settings

// The settings-file reader over arbitrary bytes: it must keep what it cannot
// read, never crash, hang or read out of bounds. What it read, written by the
// writer, must read back the same, key for key and type for type: the
// program's values, and every line kept as it stood in its section and place.
#include "app/settings/settings_file.h"

#include <QBuffer>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

QSettings::SettingsMap readBack(const QByteArray& bytes, bool& ok)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QSettings::SettingsMap map;
    ok = quarvel::settings::readSettingsFile(buffer, map);
    return map;
}

bool sameEntries(const QSettings::SettingsMap& a, const QSettings::SettingsMap& b)
{
    if (a.size() != b.size())
        return false;
    for (auto it = a.cbegin(), other = b.cbegin(); it != a.cend(); ++it, ++other) {
        if (it.key() != other.key() || it.value().userType() != other.value().userType()
            || it.value() != other.value())
            return false;
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    bool ok = false;
    const QSettings::SettingsMap first =
        readBack(QByteArray(reinterpret_cast<const char*>(data), static_cast<int>(size)), ok);
    if (!ok)
        return 0;
    QBuffer written;
    written.open(QIODevice::WriteOnly);
    if (!quarvel::settings::writeSettingsFile(written, first))
        std::abort();
    const QSettings::SettingsMap second = readBack(written.data(), ok);
    if (!ok || !sameEntries(first, second))
        std::abort();
    return 0;
}

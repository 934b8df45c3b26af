// The settings-file reader over arbitrary bytes: it must keep what it cannot
// read, never crash, hang or read out of bounds. What it read, written by the
// writer, must read back the same, key for key and type for type: the
// program's values, and every line kept as it stood in its section and place.
// The writer refuses exactly the texts the reader would refuse for their
// size; some inputs are also tried grown to a few bytes under that size,
// where what the writer adds decides.
#include "app/settings/settings_file.h"

#include <QBuffer>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

using quarvel::settings::maxSettingsFileBytes;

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

void checkRoundTrip(const QByteArray& bytes)
{
    bool ok = false;
    const QSettings::SettingsMap first = readBack(bytes, ok);
    if (!ok)
        return;
    const QByteArray text = quarvel::settings::settingsFileText(first);
    QBuffer written;
    written.open(QIODevice::WriteOnly);
    const bool wrote = quarvel::settings::writeSettingsFile(written, first);
    if (wrote != (text.size() <= maxSettingsFileBytes))
        std::abort();
    if (!wrote) {
        if (!written.data().isEmpty())
            std::abort();
        return;
    }
    if (written.data() != text)
        std::abort();
    const QSettings::SettingsMap second = readBack(written.data(), ok);
    if (!ok || !sameEntries(first, second))
        std::abort();
}

// The input, then a section of its own whose one line, a comment (kept as it
// stands, and quick to read), fills the file up to `under` bytes below the
// limit.
QByteArray grownToTheLimit(const QByteArray& input, int under)
{
    QByteArray bytes = input + "\n[Padding]\n;";
    const qint64 fill = maxSettingsFileBytes - under - bytes.size() - 1;
    if (fill < 0)
        return QByteArray();
    bytes += QByteArray(static_cast<int>(fill), 'x');
    bytes += '\n';
    return bytes;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray input(reinterpret_cast<const char*>(data), static_cast<int>(size));
    checkRoundTrip(input);
    // A grown input takes some hundred times as long: one in 32 is grown,
    // the second byte saying by how much less than the limit.
    if (size >= 2 && data[0] % 32 == 0) {
        const QByteArray grown = grownToTheLimit(input, data[1]);
        if (!grown.isEmpty())
            checkRoundTrip(grown);
    }
    return 0;
}

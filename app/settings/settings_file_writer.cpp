#include "app/settings/settings_file.h"

#include "app/settings/settings_codec.h"
#include "app/settings/settings_notices.h"
#include "app/settings/settings_refused.h"
#include "app/settings/settings_text.h"
#include "foundation/sync/sync.h"
#include "platform/errors.h"
#include "platform/file.h"
#include "platform/private_file.h"

#include <QFile>
#include <QFileDevice>

#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace quarvel::settings {

namespace {

thread_local SWriteOutcome lastWrite;

sync::internal::SafeData<std::function<void(int)>>& beforeFirstByte()
{
    static sync::internal::SafeData<std::function<void(int)>> seam;
    return seam;
}

} // namespace

QByteArray settingsFileText(const QSettings::SettingsMap& map)
{
    registerKeptLine();
    const int keptType = qMetaTypeId<KeptLine>();
    std::vector<std::pair<QString, QString>> entries;
    std::set<QString> written;
    // The kept lines of each section, in key order, which is their order.
    std::vector<std::pair<QString, std::vector<KeptLine>>> keptSections;
    for (auto it = map.cbegin(); it != map.cend(); ++it) {
        const QString& key = it.key();
        if (key == byteOrderMarkKey)
            continue;
        if (it.value().userType() == keptType) {
            const QString tag = key.left(key.lastIndexOf(QLatin1Char('/')));
            if (keptSections.empty() || keptSections.back().first != tag)
                keptSections.emplace_back(tag, std::vector<KeptLine>());
            keptSections.back().second.push_back(it.value().value<KeptLine>());
        } else if (std::optional<QString> text = storedText(it.value())) {
            entries.emplace_back(key, *text);
            written.insert(key);
        } else {
            const std::string name = isPlainName(key) ? " " + key.toStdString() : std::string();
            reportSettingsFileProblem(
                "The setting" + name + " has a value of a type that the settings file does not hold; it is not written",
                false);
        }
    }
    // A line of a key the program writes now is replaced by what it writes.
    std::vector<KeptSection> kept;
    for (const auto& [tag, lines] : keptSections) {
        KeptSection section{lines.front().prefix, lines.front().header, {}};
        for (const KeptLine& line : lines) {
            if (line.key.isEmpty() || written.count(line.key) == 0)
                section.lines.push_back(line.text);
        }
        // Without a header that can be read, the first line kept is the header.
        if (!section.prefix && !section.lines.empty())
            section.lines.erase(section.lines.begin());
        kept.push_back(std::move(section));
    }
    return formatSettingsText(entries, kept, map.contains(byteOrderMarkKey));
}

bool writeSettingsFile(QIODevice& device, const QSettings::SettingsMap& map)
{
    const QByteArray text = settingsFileText(map);
    auto* file = qobject_cast<QFileDevice*>(&device);
    // The reader would set such a file aside at the next start, and the
    // settings would begin from the defaults: it is not written, and the old
    // file stays. The save's commit tells why.
    if (text.size() > maxSettingsFileBytes) {
        if (file)
            lastWrite.error = platform::ErrorFileTooLarge;
        return false;
    }
    if (!file)
        return device.write(text) == text.size();
    if (isRefused(file->fileName())) {
        lastWrite.error = platform::ErrorAccessDenied;
        return false;
    }
    // Written to the descriptor itself: QFileDevice keeps the reason of a
    // failed write only as text, and the user is told the reason. Flushed to
    // the disk here too: QSaveFile flushes its copy before the rename, but
    // renames it over the file also when that flush fails.
    if (!file->flush() || file->handle() < 0)
        return device.write(text) == text.size();
    // QSaveFile makes its copy with the permissions of the file it replaces,
    // or the user's default for new files when none is there: the copy is
    // made private before its first byte, or not written.
    if (const std::uint32_t error = platform::makeCopyPrivate(file->handle())) {
        lastWrite.error = error;
        return false;
    }
    if (const std::function<void(int)> observer = beforeFirstByte().get())
        observer(file->handle());
    std::uint32_t error = platform::writeFile(file->handle(), text.constData(), static_cast<std::size_t>(text.size()));
    if (error == platform::ErrorSuccess) {
        // QSettings takes a file it read for the same while its size and
        // time stay: every copy must differ from the one it replaces, which
        // another process of the program may have read a moment ago.
        platform::markCopyNewer(file->handle(), QFile::encodeName(file->fileName()).toStdString());
        error = platform::flushFile(file->handle());
    }
    if (error != platform::ErrorSuccess)
        lastWrite.error = error;
    else
        lastWrite.written = true;
    return error == platform::ErrorSuccess;
}

SWriteOutcome takeWriteOutcome()
{
    return std::exchange(lastWrite, SWriteOutcome());
}

void setBeforeFirstByte(std::function<void(int handle)> observer)
{
    beforeFirstByte().set(observer);
}

} // namespace quarvel::settings

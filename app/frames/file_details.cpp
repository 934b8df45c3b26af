/*
 * Turns a path or an already known file status into the lines of a details text. The path overload
 * looks the path up and, on success, hands the status to the other overload; on failure its text
 * is the reason instead. The status overload gathers the values in an SDetails, and detailsText
 * writes one line for each value that is known. Size and permissions are formatted by two
 * functions that touch no file and can be called alone.
 */
#include "app/frames/file_details.h"

#include "foundation/errors/app_error_messages.h"
#include "platform/errors.h"
#include "platform/gui/file_names.h"

#include <QDateTime>
#include <QObject>

#include <optional>

#include <sys/stat.h>

namespace {

// What the box shows of a file, from whichever source knows it.
struct SDetails {
    std::optional<std::int64_t> size; // regular files only
    QString owner;
    // Stays invalid when the status has no birth time, and its line is then left out.
    QDateTime created;
    QDateTime modified;
    QDateTime read;
    std::string permissions; // nine characters
};

void appendLine(QString& text, const QString& label, const QString& value)
{
    text += label + QLatin1Char(' ') + value + QLatin1Char('\n');
}

void appendTimeLine(QString& text, const QString& label, const QDateTime& time)
{
    if (time.isValid() && !time.isNull())
        appendLine(text, label, time.toString(Qt::TextDate));
}

QString detailsText(const SDetails& details)
{
    QString text;
    if (details.size)
        appendLine(text, QObject::tr("File size:"), QString::fromStdString(formatFileSize(*details.size)));
    if (!details.owner.isEmpty())
        appendLine(text, QObject::tr("Owner:"), details.owner);
    appendTimeLine(text, QObject::tr("Created:"), details.created);
    appendTimeLine(text, QObject::tr("Last modified:"), details.modified);
    appendTimeLine(text, QObject::tr("Last read:"), details.read);
    // The dash is fixed text ahead of the nine letters. As the last line it is always present and
    // ends without a newline.
    text += QObject::tr("File permissions:") + QLatin1Char(' ') + QString::fromStdString("-" + details.permissions);
    return text;
}

// Local time, to the millisecond, as QFileInfo gives its times.
QDateTime localTime(const quarvel::platform::FileTime& time)
{
    // Whole milliseconds only: 2 seconds and 345678901 nanoseconds give 2345, and the rest is
    // dropped.
    return QDateTime::fromMSecsSinceEpoch(time.seconds * 1000 + time.nanoseconds / 1000000);
}

} // namespace

QString fileDetailsText(const QString& path, bool* found)
{
    namespace platform = quarvel::platform;
    const std::optional<std::string> name = platform::fileSystemName(path);
    platform::FileStatus status;
    // A path that cannot be turned into a file system name never reaches the system and counts as
    // not found.
    const std::uint32_t error = name ? platform::pathStatus(*name, &status) : platform::ErrorFileNotFound;
    if (found)
        *found = error == platform::ErrorSuccess;
    if (error == platform::ErrorSuccess)
        return fileDetailsText(status);
    if (error == platform::ErrorFileNotFound || error == platform::ErrorPathNotFound)
        return QObject::tr("File not found");
    // The code is tagged as a Win32 one, so the message is looked up among those errors.
    const SErrorCode why{quarvel::err::Win32, static_cast<std::int32_t>(error)};
    return QString::fromStdString(thisapp::CErrMsg().message(std::string(), why));
}

QString fileDetailsText(const quarvel::platform::FileStatus& status)
{
    SDetails details;
    // For folders, devices and the like the system's size is not a length of content, so it stays
    // unset and gets no line.
    if (S_ISREG(status.mode))
        details.size = status.size;
    details.owner = QString::fromStdString(quarvel::platform::userName(status.owner));
    if (status.born)
        details.created = localTime(*status.born);
    details.modified = localTime(status.modified);
    details.read = localTime(status.accessed);
    const std::uint32_t m = status.mode;
    // Each mask leaves one bit, and any nonzero result becomes true: mode 0754 gives "rwxr-xr--".
    details.permissions = permissionsText(m & S_IRUSR, m & S_IWUSR, m & S_IXUSR, m & S_IRGRP, m & S_IWGRP,
                                          m & S_IXGRP, m & S_IROTH, m & S_IWOTH, m & S_IXOTH);
    return detailsText(details);
}

// The largest unit is a plain shift, each smaller one the remainder below 1024. For 5245959 the
// result is "5MB 3KB 7B": 5245959 >> 20 is 5, (5245959 >> 10) % 1024 is 3 and 5245959 % 1024 is 7.
// Zero units in between are kept, so 1048576 gives "1MB 0KB 0B". Gigabytes are not wrapped, so
// 2048GB can appear.
std::string formatFileSize(std::int64_t size)
{
    const auto kb = [size] { return std::to_string((size >> 10) % 1024); };
    const auto mb = [size] { return std::to_string((size >> 20) % 1024); };
    const std::string bytes = std::to_string(size % 1024) + "B";
    if (size < 1024)
        return std::to_string(size) + "B";
    if (size < 1048576)
        return std::to_string(size >> 10) + "KB " + bytes;
    if (size < 1073741824)
        return std::to_string(size >> 20) + "MB " + kb() + "KB " + bytes;
    return std::to_string(size >> 30) + "GB " + mb() + "MB " + kb() + "KB " + bytes;
}

std::string permissionsText(bool ownerRead, bool ownerWrite, bool ownerExecute, bool groupRead, bool groupWrite,
                            bool groupExecute, bool otherRead, bool otherWrite, bool otherExecute)
{
    const bool flags[9] = {ownerRead, ownerWrite,   ownerExecute, groupRead, groupWrite,
                           groupExecute, otherRead, otherWrite,   otherExecute};
    const char letters[3] = {'r', 'w', 'x'};
    std::string text;
    // i % 3 picks the letter, so the flags must stay in read, write, execute order within each
    // group: index 5 is the group's execute flag, and 5 % 3 picks 'x'.
    for (int i = 0; i < 9; ++i)
        text += flags[i] ? letters[i % 3] : '-';
    return text;
}

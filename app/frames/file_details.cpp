#include "app/frames/file_details.h"

#include <QDateTime>
#include <QFileInfo>
#include <QObject>

namespace {

void appendLine(QString& text, const QString& label, const QString& value)
{
    text += label + QLatin1Char(' ') + value + QLatin1Char('\n');
}

void appendTimeLine(QString& text, const QString& label, const QDateTime& time)
{
    if (time.isValid() && !time.isNull())
        appendLine(text, label, time.toString(Qt::TextDate));
}

} // namespace

QString fileDetailsText(const QString& path)
{
    const QFileInfo info(path);
    if (!info.exists())
        return QObject::tr("File not found");

    QString text;
    if (info.isFile())
        appendLine(text, QObject::tr("File size:"), QString::fromStdString(formatFileSize(info.size())));
    const QString owner = info.owner();
    if (!owner.isEmpty())
        appendLine(text, QObject::tr("Owner:"), owner);
    appendTimeLine(text, QObject::tr("Created:"), info.birthTime());
    appendTimeLine(text, QObject::tr("Last modified:"), info.lastModified());
    appendTimeLine(text, QObject::tr("Last read:"), info.lastRead());

    const QFile::Permissions p = info.permissions();
    const std::string permissions =
        "-" + permissionsText(p & QFile::ReadOwner, p & QFile::WriteOwner, p & QFile::ExeOwner, p & QFile::ReadGroup,
                              p & QFile::WriteGroup, p & QFile::ExeGroup, p & QFile::ReadOther, p & QFile::WriteOther,
                              p & QFile::ExeOther);
    text += QObject::tr("File permissions:") + QLatin1Char(' ') + QString::fromStdString(permissions);
    return text;
}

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
    for (int i = 0; i < 9; ++i)
        text += flags[i] ? letters[i % 3] : '-';
    return text;
}

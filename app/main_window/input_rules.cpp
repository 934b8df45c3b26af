/*
 * Decides what keys, dropped URLs and typed paths mean, without touching the window: the functions
 * return an action, a path or a URL and leave acting on it to the caller. usedInputPath picks the
 * text that names the file, and fileSystemPath gives the form in which Qt's file classes may look
 * at it.
 */
#include "app/main_window/input_rules.h"

#include "platform/paths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace thisapp {

EWindowKeyAction windowKeyAction(Qt::KeyboardModifiers modifiers, int key)
{
    // Alt is ruled out first, so Ctrl+Alt+O does nothing although Ctrl+O chooses a file.
    if (modifiers.testFlag(Qt::AltModifier))
        return EWindowKeyAction::None;
    if (modifiers.testFlag(Qt::ControlModifier)) {
        switch (key) {
        case Qt::Key_O:
        case Qt::Key_N:
            return EWindowKeyAction::SetInputFile;
        case Qt::Key_F9:
            return EWindowKeyAction::OpenInputDir;
        default:
            return EWindowKeyAction::None;
        }
    }
    switch (key) {
    case Qt::Key_F5:
        return EWindowKeyAction::StartCalculation;
    case Qt::Key_F8:
        return EWindowKeyAction::StopCalculation;
    default:
        return EWindowKeyAction::None;
    }
}

QString localFilePath(const QUrl& url)
{
    if (!url.isLocalFile() || !url.userInfo().isEmpty() || url.port() != -1)
        return QString();
    const QString host = url.host();
    if (!host.isEmpty() && host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) != 0)
        return QString();
    // The encoded form keeps bytes that are not UTF-8 as they were sent.
    const QByteArray bytes = QByteArray::fromPercentEncoding(url.path(QUrl::FullyEncoded).toLatin1());
    if (!bytes.startsWith('/') || bytes.contains('\0'))
        return QString();
    return QFile::decodeName(bytes);
}

QString droppedInputPath(std::uint32_t sourceId, const QList<QUrl>& urls)
{
    if ((sourceId != dropSourceFileArea && sourceId != dropSourceFileField) || urls.isEmpty())
        return QString();
    return localFilePath(urls.first());
}

QString fileSystemPath(const QString& path)
{
    if (path.isEmpty() || path.startsWith(QLatin1Char('/')))
        return path;
    return QStringLiteral("./") + path;
}

QString usedInputPath(const QString& text)
{
    if (text.isEmpty())
        return text;
    const QFileInfo exact(fileSystemPath(text));
    // exists() follows a link and is false when its target is gone, so isSymLink() is needed to
    // keep the exact name of such a link.
    if (exact.exists() || exact.isSymLink())
        return text;
    return text.trimmed();
}

QUrl inputFolderUrl(const QString& fieldText)
{
    const QString path = usedInputPath(fieldText);
    if (path.isEmpty())
        return QUrl();
    // Asked from the current folder, as the system can at any depth; only the
    // URL needs the full path.
    if (!QFileInfo(fileSystemPath(path)).dir().exists())
        return QUrl();
    std::uint32_t error = 0;
    const std::string full = quarvel::platform::fullPath(QFile::encodeName(path).toStdString(), &error);
    if (error != 0 || full.empty())
        return QUrl();
    return QUrl::fromLocalFile(QFileInfo(QFile::decodeName(QByteArray::fromStdString(full))).path());
}

} // namespace thisapp

#include "app/main_window/input_rules.h"

#include <QDir>
#include <QFileInfo>

namespace thisapp {

EWindowKeyAction windowKeyAction(Qt::KeyboardModifiers modifiers, int key)
{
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

QString droppedInputPath(std::uint32_t sourceId, const QList<QUrl>& urls)
{
    if ((sourceId != dropSourceFileArea && sourceId != dropSourceFileField) || urls.isEmpty())
        return QString();
    if (!urls.first().isLocalFile())
        return QString();
    const QString local = urls.first().toLocalFile();
    return local.isEmpty() ? QString() : QFileInfo(local).absoluteFilePath();
}

QUrl inputFolderUrl(const QString& fieldText)
{
    const QString path = fieldText.trimmed();
    if (path.isEmpty())
        return QUrl();
    const QString folder = QFileInfo(path).absolutePath();
    if (!QDir(folder).exists())
        return QUrl();
    return QUrl::fromLocalFile(folder);
}

} // namespace thisapp

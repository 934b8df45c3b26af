// The options dialog's About tab and the two links that the dialog opens
// itself: the support mail and the log file's folder.
#include "app/dialogs/options_dialog.h"

#include "app/dialogs/ui_options_dialog.h"
#include "app/product_texts.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QUrl>

void COptionsDialog::fillAboutTab()
{
    const QString name = QCoreApplication::applicationName();
    thisapp::form::fillAboutBlocks(*ui, tr("%1 home page:").arg(name), tr("Support email:"),
                                   tr("Donate to the %1:").arg(name));
}

void COptionsDialog::onUiSupportEmailClicked(const QString& /*strUrl*/)
{
    QDesktopServices::openUrl(thisapp::supportMailUrl(QCoreApplication::applicationName()));
}

void COptionsDialog::onUiViewLogFileClicked(const QString& /*strUrl*/)
{
    if (m_logFilePath.isEmpty())
        return;
    const QString folder = QFileInfo(m_logFilePath).absolutePath();
    // A local path becomes a file URL whatever characters it holds ("#", "?",
    // "%" would otherwise be read as URL syntax).
    if (QDir(folder).exists())
        QDesktopServices::openUrl(QUrl::fromLocalFile(folder));
}

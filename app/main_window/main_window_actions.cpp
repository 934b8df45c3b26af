// The main window's menu and tool-bar actions that are not part of the
// calculation road or the options: dialogs, links, the tool bar and the exit.
#include "app/main_window/main_window.h"

#include "app/dialogs/about_dialog.h"
#include "app/dialogs/keyboard_shortcuts_dialog.h"
#include "app/dialogs/select_algorithm_dialog.h"
#include "app/frames/drop_targets.h"
#include "app/frames/select_alg_frame.h"
#include "app/main_window/input_rules.h"
#include "app/main_window/ui_main_window.h"
#include "app/product_texts.h"
#include "app/settings/app_settings.h"
#include "app/settings/settings_keys.h"

#include <QAction>
#include <QDesktopServices>
#include <QToolBar>
#include <QUrl>

void CMainWindow::onUiExit()
{
    close();
}

void CMainWindow::onUiSelectHashAlgorithm()
{
    CSelectAlgorithmDialog dialog(this);
    dialog.setAlgorithmProvider(this);
    // The stored default, not the tool bar's current choice, is offered first.
    dialog.setSelectedAlgorithm(initialAlgorithm());
    if (dialog.exec() != QDialog::Accepted)
        return;
    const SHashAlgId chosen = dialog.selectedAlgorithm();
    if (!isAlgorithmEnabled(chosen))
        return;
    if (dialog.isUseAsDefault()) {
        CAppSettings settings;
        settings.setValue(QString::fromLatin1(quarvel::settings::keyDefaultCryptoLibrary), chosen.libraryType);
        settings.setValue(QString::fromLatin1(quarvel::settings::keyDefaultCryptoHashAlgorithm), chosen.algorithmId);
        settings.commit();
        showSettingsNotices(false);
    }
    selectAlgFrame->selectAlgorithm(chosen);
}

void CMainWindow::onUiOpenInputDir()
{
    const QUrl folder = thisapp::inputFolderUrl(ui->lineEditInput->text());
    if (!folder.isEmpty())
        QDesktopServices::openUrl(folder);
}

void CMainWindow::onUiShowKeyboardShortcuts()
{
    CkeyboardShortcutInfoDialog dialog(this);
    dialog.exec();
}

void CMainWindow::onUiShowHideToolbar()
{
    // From a Stop until its calculation has ended the tool bar stays as it
    // is; the check mark the trigger has already flipped goes back with it.
    if (stopRequested.get() && calculationActive) {
        ui->actionTools_showHideToolbar->setChecked(ui->toolBar->isVisible());
        return;
    }
    ui->toolBar->setVisible(!ui->toolBar->isVisible());
    ui->actionTools_showHideToolbar->setChecked(ui->toolBar->isVisible());
}

void CMainWindow::onUiHomePage()
{
    QDesktopServices::openUrl(QUrl(thisapp::productHomePageUrl(), QUrl::TolerantMode));
}

void CMainWindow::onUiDonate()
{
    QDesktopServices::openUrl(QUrl(thisapp::productDonateUrl(), QUrl::TolerantMode));
}

void CMainWindow::onUiSupportEmail()
{
    QDesktopServices::openUrl(thisapp::supportMailUrl(applicationTitle()));
}

void CMainWindow::onUiAbout()
{
    CAboutDialog dialog(this);
    dialog.exec();
}

// Members whose behaviour comes with the window's actions and command line.
// Until then they keep the window usable: the menu entries do nothing and the
// command line is not read.
#include "app/main_window/main_window.h"

#include <QKeyEvent>

void CMainWindow::onUiExit() {}
void CMainWindow::onUiSelectHashAlgorithm() {}
void CMainWindow::onUiSetInputFile() {}
void CMainWindow::onUiOpenInputDir() {}
void CMainWindow::onUiInputFileNameChanged() {}
void CMainWindow::onUiShowKeyboardShortcuts() {}
void CMainWindow::onUiShowHideToolbar() {}
void CMainWindow::onUiHomePage() {}
void CMainWindow::onUiSupportEmail() {}
void CMainWindow::onUiDonate() {}
void CMainWindow::onUiAbout() {}

void CMainWindow::keyPressEvent(QKeyEvent* event)
{
    QMainWindow::keyPressEvent(event);
}

void CMainWindow::onFilesDropped(std::uint32_t /*sourceId*/, const QList<QUrl>& /*urls*/) {}
void CMainWindow::processCommandLine(const QStringList& /*arguments*/) {}
void CMainWindow::updateFileDetails() {}

bool CMainWindow::isInputFileChanged()
{
    return true;
}


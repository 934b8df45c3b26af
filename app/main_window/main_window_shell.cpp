// Bringing the file-manager integration in line with the settings.
#include "app/main_window/main_window.h"

#include "app/shell/shell_appliers.h"

void CMainWindow::applyContextMenuSetting()
{
    quarvel::shell::applyContextMenuSetting(shellIntegration);
}

void CMainWindow::applySendToSetting()
{
    quarvel::shell::applySendToSetting(shellIntegration);
}

void CMainWindow::applyShellLanguage()
{
    shellIntegration.onLanguageChanged();
}

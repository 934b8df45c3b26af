// Bringing the file-manager integration in line with the settings.
#include "app/main_window/main_window.h"

#include "app/shell/shell_appliers.h"

CShellIntegration& CMainWindow::boundShell()
{
    // The flag is set after init() returns, so every caller below gets an initialised object and
    // init() is not repeated. No lock guards it: keep these calls in one thread.
    if (!shellInitialised) {
        shellIntegration.init();
        shellInitialised = true;
    }
    return shellIntegration;
}

// Both calls share the object initialised by the first.
void CMainWindow::applyShellSettingsAtStart()
{
    applyContextMenuSetting();
    applySendToSetting();
}

void CMainWindow::applyContextMenuSetting()
{
    quarvel::shell::applyContextMenuSetting(boundShell());
}

void CMainWindow::applySendToSetting()
{
    quarvel::shell::applySendToSetting(boundShell());
}

void CMainWindow::applyShellLanguage()
{
    boundShell().onLanguageChanged();
}

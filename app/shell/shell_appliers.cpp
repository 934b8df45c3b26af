/*
 * Removes each shell entry first and makes it again only when its setting is on; a failed removal
 * is logged and does not stop the making.
 */
#include "app/shell/shell_appliers.h"

#include "app/shell/shell_integration.h"
#include "app/shell/shell_log.h"
#include "app/shell/shell_settings.h"

namespace quarvel::shell {

void applyContextMenuSetting(CShellIntegration& shell)
{
    const bool wanted = contextMenuSetting();
    logShellFailure("removing the context-menu entries", shell.removeContextMenuEntries());
    if (wanted)
        logShellFailure("making the context-menu entry", shell.createContextMenuEntry());
}

void applySendToSetting(CShellIntegration& shell)
{
    const bool wanted = sendToSetting();
    // createSendToShortcut keeps a file it finds, so only this deletion lets an outdated shortcut
    // be replaced.
    logShellFailure("deleting the Send To shortcut", shell.deleteSendToShortcut());
    if (wanted)
        logShellFailure("making the Send To shortcut", shell.createSendToShortcut());
}

} // namespace quarvel::shell

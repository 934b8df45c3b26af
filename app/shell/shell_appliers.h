#pragma once
// Bringing the file manager in line with the two settings of the shell
// integration, each read at the moment it runs. Nothing is shown to the user;
// failures go to the log at DEBUG.

class CShellIntegration;

namespace quarvel::shell {

// Removes the context-menu entry under every caption and class, then makes
// it again when "IntegrateToShellContextMenu" is on.
void applyContextMenuSetting(CShellIntegration& shell);

// Deletes the Send To shortcut, then makes it again when "AddToSendMenu" is on.
void applySendToSetting(CShellIntegration& shell);

} // namespace quarvel::shell

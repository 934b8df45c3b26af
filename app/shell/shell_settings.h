#pragma once
// The two settings of the shell integration, read from the settings store at
// the moment they are needed.

namespace quarvel::shell {

// "IntegrateToShellContextMenu", default true.
bool contextMenuSetting();
// "AddToSendMenu", default true.
bool sendToSetting();

} // namespace quarvel::shell

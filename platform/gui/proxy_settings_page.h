#pragma once
// Showing the desktop's own proxy settings, in place of the Internet Options'
// Connections page.

namespace quarvel::platform {

// Starts the desktop's settings tool on its network proxy page, detached, with
// an argument list (never through a shell). The tools of the running desktop
// (XDG_CURRENT_DESKTOP) are tried first. False when no known tool is on the
// PATH or it does not start.
bool openProxySettingsPage();

} // namespace quarvel::platform

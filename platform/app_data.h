#pragma once
// The user's application-data folder, in place of the Windows roaming
// application-data folder: where programs keep their own files (the log).

#include <string>

namespace quarvel::platform {

// $XDG_DATA_HOME when it is set to an absolute path, else $HOME/.local/share;
// without a trailing "/". Empty when neither can be found.
std::string userDataDir();

// The user's "Send To" folder, in place of the Windows one: the folder of a
// file manager's Send To menu, which reads desktop entries,
// userDataDir() + "/Thunar/sendto". It may not exist yet. Empty when the data
// folder is unknown.
std::string sendToDir();

} // namespace quarvel::platform

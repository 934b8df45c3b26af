#pragma once
// The per-user folders of the XDG base directory rules, read anew each time
// so that a changed environment counts at once.

#include <string>

namespace quarvel::shell::platform {

std::string homeFolder();
// $XDG_CONFIG_HOME when absolute, else ~/.config.
std::string configHome();

// Creates the folder and its missing parents (0700). 0, or the errno value
// of the step that failed; ENOTDIR when the path names something else than a
// folder.
int makeFolders(const std::string& path);

} // namespace quarvel::shell::platform

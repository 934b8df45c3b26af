#pragma once
// The per-user folders of the XDG base directory rules, read anew each time
// so that a changed environment counts at once.

#include <string>

namespace quarvel::shell::platform {

std::string homeFolder();
// $XDG_CONFIG_HOME when absolute, else ~/.config.
std::string configHome();

// Creates the folder and its missing parents (0700); false when that fails.
bool makeFolders(const std::string& path);

} // namespace quarvel::shell::platform

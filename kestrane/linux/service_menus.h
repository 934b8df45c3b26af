#pragma once
// The context-menu verbs of the registry as the file manager's own per-user
// service menus: one desktop file per verb of all files ("*") or of folders
// ("Directory") that carries an "ApplicationId", rewritten after every change
// of the registry. The registry stays the only source; only files marked as
// generated here are ever replaced or removed.

#include <pugixml.hpp>

#include <string>

namespace quarvel::shell::platform {

// $XDG_DATA_HOME/kio/servicemenus; empty (no menus are written) when the
// user's data folder is unknown.
std::string serviceMenuFolder();

// The line that marks a file as generated from the registry.
extern const char* const generatedMark;

void writeServiceMenus(const pugi::xml_node& registryRoot, const std::string& folder);

} // namespace quarvel::shell::platform

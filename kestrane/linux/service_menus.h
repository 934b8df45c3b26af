#pragma once
// The context-menu verbs of the registry as the file manager's own per-user
// service menus: one desktop file per verb of all files ("*") or of folders
// ("Directory") that carries an "ApplicationId", brought in line after every
// change of the registry. The registry stays the only source; only files
// marked as generated here are ever replaced or removed.

#include <pugixml.hpp>

#include <cstdint>
#include <map>
#include <string>

namespace quarvel::shell::platform {

// $XDG_DATA_HOME/kio/servicemenus; empty (no menus are written) when the
// user's data folder is unknown.
std::string serviceMenuFolder();

// The line that marks a file as generated from the registry.
extern const char* const generatedMark;

// The menus a registry tree asks for.
struct SMenuPlan {
    std::map<std::string, std::string> files; // file name -> content
    // The verb keys (by menuVerbOf) that ask for a menu no valid desktop entry
    // can give, each with its error: a text in the file that is not UTF-8, a
    // lone surrogate or a control character in the command. `refusal` is the
    // first of the errors.
    std::map<std::string, std::uint32_t> refusedVerbs;
    std::uint32_t refusal = 0;
};

// The verb key of a menu class that `node` is or lies below, as a text that
// names it within the tree; empty for a node anywhere else.
std::string menuVerbOf(const pugi::xml_node& node);

SMenuPlan planServiceMenus(const pugi::xml_node& registryRoot);

// Writes the planned menus the folder lacks (a file's name holds its
// content) and removes the generated ones the plan lacks, and the temporary
// files of menus that killed writers left. Only under the registry's lock.
// 0, or the first failure met (a refused verb counts); everything else is
// still done.
std::uint32_t writeServiceMenus(const SMenuPlan& plan, const std::string& folder);

} // namespace quarvel::shell::platform

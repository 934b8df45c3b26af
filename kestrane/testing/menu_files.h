#pragma once
// The generated service menus as a reader of the user's menu folder finds
// them, checked independently of the code that writes them.

#include <glib.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <system_error>

namespace kestrane_test {

// What the desktop-entry format asks of a whole file: UTF-8 throughout, and
// no control characters but the line ends (the others have no escape).
inline bool isValidDesktopEntry(const std::string& text)
{
    if (!g_utf8_validate(text.data(), static_cast<gssize>(text.size()), nullptr))
        return false;
    for (unsigned char c : text)
        if ((c < 0x20 && c != '\n') || c == 0x7F)
            return false;
    return true;
}

// The file manager's per-user menu folder, $XDG_DATA_HOME/kio/servicemenus.
inline std::string menuFolder()
{
    return std::string(std::getenv("XDG_DATA_HOME")) + "/kio/servicemenus";
}

// The files of the menu folder whose names begin with `prefix`, dot files
// aside, each with its content; none while there is no folder.
inline std::map<std::string, std::string> menuFiles(const std::string& prefix = "")
{
    std::map<std::string, std::string> files;
    std::error_code error;
    for (std::filesystem::directory_iterator it(menuFolder(), error), end; !error && it != end; it.increment(error)) {
        const std::string name = it->path().filename().string();
        if (name[0] == '.' || name.compare(0, prefix.size(), prefix) != 0)
            continue;
        std::ifstream in(it->path(), std::ios::binary);
        std::ostringstream content;
        content << in.rdbuf();
        files[name] = content.str();
    }
    return files;
}

// The menus the library made: their names begin with "kestrane-".
inline std::map<std::string, std::string> generatedMenus()
{
    return menuFiles("kestrane-");
}

} // namespace kestrane_test

#pragma once
// The generated service menus as a reader of the user's menu folder finds
// them, checked independently of the code that writes them.

#include <glib.h>

#include <cstdlib>
#include <dirent.h>
#include <string>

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

// The generated menus in $XDG_DATA_HOME/kio/servicemenus.
inline std::size_t generatedMenuCount()
{
    std::size_t count = 0;
    const std::string folder = std::string(std::getenv("XDG_DATA_HOME")) + "/kio/servicemenus";
    if (DIR* dir = opendir(folder.c_str())) {
        while (const dirent* entry = readdir(dir))
            count += std::string(entry->d_name).rfind("kestrane-", 0) == 0;
        closedir(dir);
    }
    return count;
}

} // namespace kestrane_test

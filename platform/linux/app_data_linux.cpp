#include "platform/app_data.h"

#include <cstdlib>
#include <pwd.h>
#include <unistd.h>

namespace quarvel::platform {

namespace {

std::string withoutTrailingSlashes(std::string path)
{
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    return path;
}

std::string homeDir()
{
    if (const char* home = std::getenv("HOME"); home && *home == '/')
        return home;
    // No usable HOME (a service, su without -l): the password database knows.
    passwd entry{};
    passwd* found = nullptr;
    char buffer[4096];
    if (::getpwuid_r(::getuid(), &entry, buffer, sizeof buffer, &found) == 0 && found && found->pw_dir
        && *found->pw_dir == '/')
        return found->pw_dir;
    return {};
}

} // namespace

std::string userDataDir()
{
    // XDG base-directory rules: a relative value is ignored.
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg == '/')
        return withoutTrailingSlashes(xdg);
    std::string home = homeDir();
    if (home.empty())
        return {};
    home = withoutTrailingSlashes(home);
    if (home == "/")
        home.clear();
    return home + "/.local/share";
}

std::string sendToDir()
{
    std::string data = userDataDir();
    if (data.empty())
        return {};
    if (data == "/")
        data.clear();
    return data + "/Thunar/sendto";
}

} // namespace quarvel::platform

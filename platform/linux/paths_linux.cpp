#include "platform/paths.h"

#include "platform/errors.h"

#include <cerrno>
#include <cstdlib>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace quarvel::platform {

namespace {

struct FreeMalloced {
    void operator()(char* text) const noexcept { std::free(text); }
};

} // namespace

bool pathExists(const std::string& path)
{
    struct stat st {};
    return !path.empty() && ::stat(path.c_str(), &st) == 0;
}

bool isDirectory(const std::string& path)
{
    struct stat st {};
    return !path.empty() && ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool isRegularFile(const std::string& path)
{
    struct stat st {};
    return !path.empty() && ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool isAbsolutePath(const std::string& path)
{
    return !path.empty() && path[0] == '/';
}

std::string fullPath(const std::string& path, std::uint32_t* win32Error)
{
    if (win32Error)
        *win32Error = 0;
    std::string joined;
    if (isAbsolutePath(path)) {
        joined = path;
    } else {
        // No buffer of PATH_MAX: the current folder may lie deeper, and the C
        // library then finds its name walking up from it.
        const std::unique_ptr<char, FreeMalloced> cwd(::getcwd(nullptr, 0));
        if (!cwd) {
            if (win32Error)
                *win32Error = errnoToWin32(errno);
            return {};
        }
        joined = cwd.get();
        joined += '/';
        joined += path;
    }

    std::vector<std::string> parts;
    std::size_t pos = 0;
    while (pos <= joined.size()) {
        const auto next = joined.find('/', pos);
        const auto end = next == std::string::npos ? joined.size() : next;
        const std::string part = joined.substr(pos, end - pos);
        if (part == "..") {
            if (!parts.empty())
                parts.pop_back();
        } else if (!part.empty() && part != ".") {
            parts.push_back(part);
        }
        if (next == std::string::npos)
            break;
        pos = next + 1;
    }

    std::string out;
    for (const auto& part : parts) {
        out += '/';
        out += part;
    }
    if (out.empty())
        out = "/";
    else if (joined.size() > 1 && joined.back() == '/')
        out += '/';
    return out;
}

} // namespace quarvel::platform

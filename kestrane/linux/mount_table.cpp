#include "kestrane/linux/mount_table.h"

#include "kestrane/linux/fd.h"

#include <cerrno>
#include <cstdio>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace quarvel::shell::platform {

namespace {

// The fields of a line: mount id, parent id, device, root, mount point, ...
constexpr int mountPointField = 4;

bool isOctalDigit(char c)
{
    return c >= '0' && c <= '7';
}

std::string unescaped(const std::string& field)
{
    std::string text;
    for (std::size_t i = 0; i < field.size(); ++i) {
        if (field[i] == '\\' && i + 3 < field.size() && isOctalDigit(field[i + 1]) && isOctalDigit(field[i + 2])
            && isOctalDigit(field[i + 3])) {
            const int value = (field[i + 1] - '0') * 64 + (field[i + 2] - '0') * 8 + (field[i + 3] - '0');
            if (value <= 0xFF) {
                text += static_cast<char>(value);
                i += 3;
                continue;
            }
        }
        text += field[i];
    }
    return text;
}

// The next line of `file` with its line end; false at the end of the file or
// on an error.
bool readLine(std::FILE* file, std::string& line)
{
    line.clear();
    char chunk[512];
    while (std::fgets(chunk, sizeof chunk, file)) {
        line += chunk;
        if (line.back() == '\n')
            break;
    }
    return !line.empty();
}

} // namespace

bool mountPointOfLine(const std::string& line, std::string& mountPoint)
{
    std::size_t start = 0;
    for (int field = 0; field < mountPointField; ++field) {
        start = line.find(' ', start);
        if (start == std::string::npos)
            return false;
        ++start;
    }
    const std::size_t end = line.find(' ', start);
    if (end == std::string::npos || end == start)
        return false;
    mountPoint = unescaped(line.substr(start, end - start));
    return true;
}

int findMountBelow(const std::string& folder, bool& found)
{
    found = false;
    const CFile table(std::fopen("/proc/self/mountinfo", "re"));
    if (!table)
        return errno;
    const std::string prefix = folder.back() == '/' ? folder : folder + "/";
    std::string line;
    while (!found && readLine(table.get(), line)) {
        std::string mountPoint;
        if (mountPointOfLine(line, mountPoint))
            found = mountPoint.size() > prefix.size() && mountPoint.compare(0, prefix.size(), prefix) == 0;
    }
    return !found && std::ferror(table.get()) ? EIO : 0;
}

int pathOfFolder(int fd, std::string& path)
{
    const std::string link = "/proc/self/fd/" + std::to_string(fd);
    std::vector<char> buffer(256);
    for (;;) {
        const ssize_t n = ::readlink(link.c_str(), buffer.data(), buffer.size());
        if (n < 0)
            return errno;
        if (static_cast<std::size_t>(n) < buffer.size()) {
            path.assign(buffer.data(), static_cast<std::size_t>(n));
            break;
        }
        buffer.resize(buffer.size() * 2);
    }
    // A removed folder, or one outside this process's root, has a name here
    // that leads elsewhere or nowhere.
    struct stat byName {};
    struct stat opened {};
    if (path.empty() || path[0] != '/' || ::stat(path.c_str(), &byName) != 0 || ::fstat(fd, &opened) != 0
        || byName.st_dev != opened.st_dev || byName.st_ino != opened.st_ino)
        return ENOENT;
    return 0;
}

} // namespace quarvel::shell::platform

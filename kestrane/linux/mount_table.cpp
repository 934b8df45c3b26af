#include "kestrane/linux/mount_table.h"

#include "platform/fd.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <sys/stat.h>
#include <unistd.h>
#include <unordered_map>

namespace quarvel::shell::platform {

using quarvel::platform::CFile;

namespace {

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

bool parseNumber(const std::string& field, std::uint64_t& value)
{
    const char* end = field.data() + field.size();
    const auto [stop, error] = std::from_chars(field.data(), end, value);
    return !field.empty() && error == std::errc() && stop == end;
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

// Whether the clean absolute path `path` is `base` or lies below it.
bool isAtOrBelow(const std::string& path, const std::string& base)
{
    if (base == "/")
        return !path.empty() && path[0] == '/';
    return path.compare(0, base.size(), base) == 0 && (path.size() == base.size() || path[base.size()] == '/');
}

bool isBelow(const std::string& path, const std::string& base)
{
    return path != base && isAtOrBelow(path, base);
}

// The overlay's own escaping of a path in its options: a backslash makes the
// character after it count as it stands (a comma, say); one at the end goes.
std::string withoutOverlayEscapes(const std::string& text)
{
    std::string path;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\\' && ++i == text.size())
            break;
        path += text[i];
    }
    return path;
}

} // namespace

bool parseMountLine(const std::string& line, MountEntry& entry)
{
    // The fields up to the mount point: mount id, parent id, device, root.
    std::string fields[5];
    std::size_t start = 0;
    for (std::string& field : fields) {
        const std::size_t end = line.find(' ', start);
        if (end == std::string::npos || end == start)
            return false;
        field = line.substr(start, end - start);
        start = end + 1;
    }
    if (!parseNumber(fields[0], entry.id) || !parseNumber(fields[1], entry.parent))
        return false;
    entry.device = fields[2];
    entry.root = unescaped(fields[3]);
    entry.mountPoint = unescaped(fields[4]);
    // After the mount's options and the optional fields: " - ", then the file
    // system's type, its source and its super options, none with a blank.
    std::string tail[3];
    const std::size_t separator = line.find(" - ", start - 1);
    std::size_t at = separator == std::string::npos ? line.size() : separator + 3;
    for (std::string& field : tail) {
        const std::size_t end = std::min(line.find_first_of(" \n", at), line.size());
        field = line.substr(at, end - at);
        if (end == line.size() || line[end] == '\n')
            break;
        at = end + 1;
    }
    entry.type = unescaped(tail[0]);
    entry.superOptions = tail[2];
    return true;
}

int readMountTable(std::vector<MountEntry>& table)
{
    table.clear();
    const CFile file(std::fopen("/proc/self/mountinfo", "re"));
    if (!file)
        return errno;
    std::string line;
    while (readLine(file.get(), line)) {
        MountEntry entry;
        if (parseMountLine(line, entry))
            table.push_back(std::move(entry));
    }
    return std::ferror(file.get()) ? EIO : 0;
}

const MountEntry* findMount(const std::vector<MountEntry>& table, std::uint64_t id)
{
    for (const MountEntry& entry : table)
        if (entry.id == id)
            return &entry;
    return nullptr;
}

bool placeInFileSystem(const MountEntry& mount, const std::string& path, std::string& place)
{
    if (!isAtOrBelow(path, mount.mountPoint))
        return false;
    const std::string rest = path.substr(mount.mountPoint == "/" ? 0 : mount.mountPoint.size());
    place = mount.root == "/" ? rest : mount.root + rest;
    if (place.empty())
        place = "/";
    return true;
}

bool overlayUpperLayer(const MountEntry& mount, std::string& path)
{
    if (mount.type != "overlay")
        return false;
    // The table writes a comma, a blank, a tab, a line end and a backslash in
    // an option's value as octal escapes, so a comma as it stands parts two
    // options.
    int found = 0;
    for (std::size_t start = 0; start <= mount.superOptions.size();) {
        const std::size_t end = std::min(mount.superOptions.find(',', start), mount.superOptions.size());
        const std::string option = mount.superOptions.substr(start, end - start);
        const std::string key = "upperdir=";
        if (option.compare(0, key.size(), key) == 0) {
            path = withoutOverlayEscapes(unescaped(option.substr(key.size())));
            ++found;
        }
        start = end + 1;
    }
    return found == 1 && !path.empty() && path[0] == '/';
}

const MountEntry* findMountBelow(const std::vector<MountEntry>& table, const std::string& folder, std::uint64_t mountId)
{
    std::unordered_map<std::uint64_t, const MountEntry*> byId;
    for (const MountEntry& entry : table) {
        if (isBelow(entry.mountPoint, folder))
            return &entry;
        byId.emplace(entry.id, &entry);
    }
    const auto own = byId.find(mountId);
    std::string place;
    if (own == byId.end() || !placeInFileSystem(*own->second, folder, place))
        return nullptr;
    // A mount point lies in the file system its parent mount shows; where the
    // parent is not in the table (it lies outside this process's root), its
    // place cannot be told, and only the path above counts.
    for (const MountEntry& entry : table) {
        const auto parent = byId.find(entry.parent);
        std::string at;
        if (parent != byId.end() && parent->second->device == own->second->device
            && placeInFileSystem(*parent->second, entry.mountPoint, at) && isAtOrBelow(at, place))
            return &entry;
    }
    return nullptr;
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

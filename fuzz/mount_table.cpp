// The mount table (/proc/self/mountinfo), whose roots and mount points are
// any bytes a mounting process chose. The first byte picks the road:
//   0  the rest as a table as it stands: every line is parsed, and each
//      mount point found is asked about from the folder above it, which
//      holds it whatever the rest of the table says, and from that folder
//      seen through one more view of its parent's file system, added to the
//      table at a path of its own, which must find it too;
//   1  the rest as a folder, written into a line as root and mount point the
//      way the kernel writes them (a blank, a tab, a line end and a
//      backslash as octal escapes): both must come back byte for byte; and as
//      the upper layer of an overlay, escaped as whoever mounts it must (a
//      backslash before a comma and a backslash) and then as the kernel
//      writes an option's value (a comma too in octal): it must come back
//      byte for byte where it is absolute, and be refused where not.
// Whatever the table holds, an upper layer found is an absolute path.
#include "kestrane/linux/mount_table.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

std::string escapedAsTheKernelDoes(const std::string& path, const std::string& special = " \t\n\\")
{
    std::string text;
    for (unsigned char c : path) {
        if (special.find(static_cast<char>(c)) != std::string::npos) {
            char escape[5];
            std::snprintf(escape, sizeof escape, "\\%03o", c);
            text += escape;
        } else {
            text += static_cast<char>(c);
        }
    }
    return text;
}

// An absolute path without an empty, "." or ".." part and without a closing
// separator, as the kernel writes a mount point.
bool isCleanFolder(const std::string& path)
{
    if (path.empty() || path[0] != '/')
        return false;
    if (path == "/")
        return true;
    for (std::size_t start = 1; start <= path.size();) {
        const std::size_t end = std::min(path.find('/', start), path.size());
        const std::string part = path.substr(start, end - start);
        if (part.empty() || part == "." || part == "..")
            return false;
        start = end + 1;
    }
    return true;
}

// A path as an overlay's options take it: a backslash before each comma and
// each backslash.
std::string escapedAsTheOverlayTakesIt(const std::string& path)
{
    std::string text;
    for (char c : path) {
        if (c == ',' || c == '\\')
            text += '\\';
        text += c;
    }
    return text;
}

bool isAtOrBelow(const std::string& path, const std::string& base)
{
    return base == "/" || path == base || path.rfind(base + "/", 0) == 0;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using quarvel::shell::platform::MountEntry;
    if (size == 0)
        return 0;
    const std::string rest(reinterpret_cast<const char*>(data + 1), size - 1);
    if (data[0] % 2 == 0) {
        std::vector<MountEntry> table;
        for (std::size_t start = 0; start < rest.size();) {
            const std::size_t end = std::min(rest.find('\n', start), rest.size());
            MountEntry entry;
            if (quarvel::shell::platform::parseMountLine(rest.substr(start, end - start) + "\n", entry))
                table.push_back(entry);
            start = end + 1;
        }
        std::uint64_t largestId = 0;
        for (const MountEntry& entry : table)
            largestId = std::max(largestId, entry.id);
        for (const MountEntry& entry : table) {
            std::string upper;
            if (quarvel::shell::platform::overlayUpperLayer(entry, upper) && (upper.empty() || upper[0] != '/'))
                std::abort();
            const std::size_t slash = entry.mountPoint.find_last_of('/');
            if (entry.mountPoint.size() < 2 || entry.mountPoint[0] != '/' || slash == entry.mountPoint.size() - 1)
                continue;
            const std::string above = slash == 0 ? "/" : entry.mountPoint.substr(0, slash);
            if (!quarvel::shell::platform::findMountBelow(table, above, entry.id))
                std::abort();
            // The parent as the table names it: the first line of its id.
            const auto parent = std::find_if(
                table.begin(), table.end(), [&](const MountEntry& candidate) { return candidate.id == entry.parent; });
            if (parent == table.end() || largestId == UINT64_MAX || !isCleanFolder(parent->mountPoint)
                || !isAtOrBelow(above, parent->mountPoint))
                continue;
            MountEntry view = *parent;
            view.id = largestId + 1;
            view.mountPoint = "/fuzz-view";
            std::vector<MountEntry> viewed = table;
            viewed.push_back(view);
            const std::string below = above.substr(parent->mountPoint == "/" ? 0 : parent->mountPoint.size());
            const std::string inView = below == "/" ? view.mountPoint : view.mountPoint + below;
            if (!quarvel::shell::platform::findMountBelow(viewed, inView, view.id))
                std::abort();
        }
        return 0;
    }
    // The kernel names no folder by an empty text or with a zero byte.
    const std::string path = rest.substr(0, rest.find('\0'));
    if (path.empty())
        return 0;
    const std::string line = "36 35 98:0 " + escapedAsTheKernelDoes(path) + " " + escapedAsTheKernelDoes(path)
        + " rw,noatime master:1 - ext4 /dev/root rw,errors=continue\n";
    MountEntry entry;
    if (!quarvel::shell::platform::parseMountLine(line, entry) || entry.root != path || entry.mountPoint != path
        || entry.id != 36 || entry.parent != 35 || entry.device != "98:0")
        std::abort();
    const std::string overlayLine = "70 46 0:42 / /ov rw,relatime shared:7 - overlay overlay rw,lowerdir=/l,upperdir="
        + escapedAsTheKernelDoes(escapedAsTheOverlayTakesIt(path), ", \t\n\\") + ",workdir=/w,uuid=null\n";
    MountEntry overlay;
    std::string upper;
    if (!quarvel::shell::platform::parseMountLine(overlayLine, overlay) || overlay.type != "overlay"
        || quarvel::shell::platform::overlayUpperLayer(overlay, upper) != (path[0] == '/')
        || (path[0] == '/' && upper != path))
        std::abort();
    return 0;
}

// The mount table (/proc/self/mountinfo), whose roots and mount points are
// any bytes a mounting process chose. The first byte picks the road:
//   0  the rest as a table as it stands: every line is parsed, and each
//      mount point found is asked about from the folder above it, which
//      holds it whatever the rest of the table says;
//   1  the rest as a folder, written into a line as root and mount point the
//      way the kernel writes them (a blank, a tab, a line end and a
//      backslash as octal escapes): both must come back byte for byte.
#include "kestrane/linux/mount_table.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

std::string escapedAsTheKernelDoes(const std::string& path)
{
    std::string text;
    for (unsigned char c : path) {
        if (c == ' ' || c == '\t' || c == '\n' || c == '\\') {
            char escape[5];
            std::snprintf(escape, sizeof escape, "\\%03o", c);
            text += escape;
        } else {
            text += static_cast<char>(c);
        }
    }
    return text;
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
        for (const MountEntry& entry : table) {
            const std::size_t slash = entry.mountPoint.find_last_of('/');
            if (entry.mountPoint.size() < 2 || entry.mountPoint[0] != '/' || slash == entry.mountPoint.size() - 1)
                continue;
            const std::string above = slash == 0 ? "/" : entry.mountPoint.substr(0, slash);
            if (!quarvel::shell::platform::hasMountBelow(table, above, entry.id))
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
    return 0;
}

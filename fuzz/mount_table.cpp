// Lines of the mount table (/proc/self/mountinfo), whose mount points are any
// bytes a mounting process chose. The first byte picks the road:
//   0  the rest as a line as it stands;
//   1  the rest as a mount point, written into a line the way the kernel
//      writes it (a blank, a tab, a line end and a backslash as octal
//      escapes): the mount point must come back byte for byte.
#include "kestrane/linux/mount_table.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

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
    using quarvel::shell::platform::mountPointOfLine;
    if (size == 0)
        return 0;
    const std::string rest(reinterpret_cast<const char*>(data + 1), size - 1);
    std::string mountPoint;
    if (data[0] % 2 == 0) {
        mountPointOfLine(rest, mountPoint);
        return 0;
    }
    // The kernel names no mount point by an empty text or with a zero byte.
    const std::string path = rest.substr(0, rest.find('\0'));
    if (path.empty())
        return 0;
    const std::string line = "36 35 98:0 /root " + escapedAsTheKernelDoes(path)
        + " rw,noatime master:1 - ext4 /dev/root rw,errors=continue\n";
    if (!mountPointOfLine(line, mountPoint) || mountPoint != path)
        std::abort();
    return 0;
}

// Whether the mount table shows a mount below a folder, asked of a table
// written by hand: a tmpfs (device 0:50) seen at /base/fs, once more as a
// whole at /base/view, and its folder D at /base/part; a second tmpfs (0:51)
// with the same folders at /base/second. Each view shows mounts of its own.
#include "kestrane/linux/mount_table.h"

#include <gtest/gtest.h>

#include <sstream>

using namespace quarvel::shell::platform;

namespace {

const char* const table = R"(1 0 8:1 / / rw,relatime shared:1 - ext4 /dev/sda1 rw
40 1 0:50 / /base/fs rw,relatime - tmpfs tmpfs rw
41 1 0:50 / /base/view rw,relatime - tmpfs tmpfs rw
42 40 8:1 /srv/other /base/fs/D/sub/m rw,relatime - ext4 /dev/sda1 rw
43 1 0:50 /D /base/part rw,relatime - tmpfs tmpfs rw
44 1 0:51 / /base/second rw,relatime - tmpfs tmpfs rw
45 44 8:1 /srv/other /base/second/E/m rw,relatime - ext4 /dev/sda1 rw
46 41 0:52 / /base/view/F/over rw,relatime - tmpfs tmpfs rw
47 40 0:53 / /base/fs/G rw,relatime - tmpfs tmpfs rw
)";

std::vector<MountEntry> parsed(const std::string& text)
{
    std::vector<MountEntry> entries;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        MountEntry entry;
        EXPECT_TRUE(parseMountLine(line + "\n", entry)) << line;
        entries.push_back(entry);
    }
    return entries;
}

} // namespace

TEST(MountTable, AMountCountsInEveryViewOfItsFileSystem)
{
    struct Case {
        const char* what;
        const char* folder;
        std::uint64_t mount;
        bool found;
    };
    const Case cases[] = {
        {"a mount below the folder's own path", "/base/fs/D", 40, true},
        {"a mount that only the other view shows", "/base/view/D", 41, true},
        {"the same, the folder seen through a bind of a folder above it", "/base/part/sub", 43, true},
        {"a mount that only the other view shows, the other way round", "/base/fs/F", 40, true},
        {"a mount on the folder itself in the other view", "/base/view/G", 41, true},
        {"a folder whose name only starts with the mounted folder's", "/base/view/Dx", 41, false},
        {"a folder beside the mounted one", "/base/view/E", 41, false},
        {"the same places in another file system", "/base/second/D", 44, false},
    };
    const std::vector<MountEntry> entries = parsed(table);
    for (const auto& c : cases)
        EXPECT_EQ(hasMountBelow(entries, c.folder, c.mount), c.found) << c.what;
}

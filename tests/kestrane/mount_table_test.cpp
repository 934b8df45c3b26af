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
        EXPECT_EQ(findMountBelow(entries, c.folder, c.mount) != nullptr, c.found) << c.what;
}

// The upper layer of an overlay as the kernel names it in the table: the path
// given when it was mounted, the option's value escaped in octal where it holds
// a comma, a blank, a tab, a line end or a backslash, and the path itself with
// the overlay's own backslashes. The lines are as a kernel 6.18 wrote them.
TEST(MountTable, TheUpperLayerOfAnOverlayIsTheOneItsOptionsName)
{
    struct Case {
        const char* what;
        const char* line;
        const char* upper; // null for none
    };
    const Case cases[] = {
        {"plain", "70 46 0:42 / /x/ov rw,relatime - overlay overlay "
                  "rw,lowerdir=/x/A/lower,upperdir=/x/B/upper,workdir=/x/B/work,uuid=on",
            "/x/B/upper"},
        {"with optional fields", "70 46 0:42 / /x/ov rw,relatime shared:5 master:2 - overlay overlay "
                                 "rw,lowerdir=/x/A/lower,upperdir=/x/B/upper,workdir=/x/B/work",
            "/x/B/upper"},
        // Mounted as upperdir=/x/B/up per\,x=y\\z for the folder "up per,x=y\z".
        {"a blank, a comma, an equals sign and a backslash",
            "70 46 0:42 / /x/ov rw,relatime - overlay overlay "
            "rw,lowerdir=/x/A/lower,upperdir=/x/B/up\\040per\\134\\054x=y\\134\\134z,workdir=work,uuid=null",
            "/x/B/up per,x=y\\z"},
        {"a relative path, which the mounting process's folder resolved",
            "70 46 0:42 / /x/ov rw,relatime - overlay overlay "
            "rw,lowerdir=/x/A/lower,upperdir=link,workdir=work,uuid=null",
            nullptr},
        {"a read-only overlay, without an upper layer",
            "74 46 0:45 / /x/ro rw,relatime - overlay overlay ro,lowerdir=/x/A/lower:/x/out", nullptr},
        {"two upper layers named", "70 46 0:42 / /x/ov rw - overlay overlay rw,upperdir=/a,upperdir=/b", nullptr},
        {"another file system", "40 1 0:50 / /base/fs rw,relatime - tmpfs tmpfs rw,upperdir=/a", nullptr},
        {"a line without the file system's part", "70 46 0:42 / /x/ov rw,relatime", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        MountEntry entry;
        ASSERT_TRUE(parseMountLine(std::string(c.line) + "\n", entry));
        std::string upper;
        EXPECT_EQ(overlayUpperLayer(entry, upper), c.upper != nullptr);
        if (c.upper) {
            EXPECT_EQ(upper, c.upper);
        }
    }
}

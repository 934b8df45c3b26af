#pragma once
// The mount table of this process (/proc/self/mountinfo): whether a mount lies
// below a folder is answered from it without walking the folder.

#include <cstdint>
#include <string>
#include <vector>

namespace quarvel::shell::platform {

// One line of the table: the mount's id, its parent's, the file system's
// device ("major:minor"), the folder of that file system it shows (its root),
// where it is seen (its mount point), the file system's type and its own
// options (the super options). Root and mount point come with the octal
// escapes the kernel writes for a blank, a tab, a line end and a backslash
// turned back into those characters; the super options as they stand.
struct MountEntry {
    std::uint64_t id = 0;
    std::uint64_t parent = 0;
    std::string device;
    std::string root;
    std::string mountPoint;
    std::string type;
    std::string superOptions;
};

// False for a line that lacks one of the fields up to the mount point or has
// no number where one belongs. Type and super options stay empty where the
// line lacks them.
bool parseMountLine(const std::string& line, MountEntry& entry);

// This process's table; 0, or an errno value when it cannot be read.
int readMountTable(std::vector<MountEntry>& table);

// The entry of the mount `id`; null when the table has none.
const MountEntry* findMount(const std::vector<MountEntry>& table, std::uint64_t id);

// A mount of `table` that lies below the absolute path `folder`, which lies
// on the mount `mountId`: a mount point below that path (the folder's own
// mount point does not count), or, whatever view it is seen through, a mount
// point on the folder's file system at or below the folder's place within
// that file system; null when there is none. Another view of the file system
// (a bind mount) shows the folder under another path, and a mount made there
// is not seen from here, yet it still sits in the folder.
const MountEntry* findMountBelow(
    const std::vector<MountEntry>& table, const std::string& folder, std::uint64_t mountId);

// The place within its file system of what the absolute path `path` names as
// seen through `mount`: the mount's root and the part of the path below its
// mount point ("/" for the root itself); false when the path does not lie on
// that mount point.
bool placeInFileSystem(const MountEntry& mount, const std::string& path, std::string& place);

// The upper layer of an overlay, as its super options name it: the path given
// when it was mounted, with the table's escapes and the overlay's own (a
// backslash before a character it takes literally) undone, as the kernel
// looked it up. False for a mount that is no overlay, an overlay without an
// upper layer (read-only), and one whose upper layer the options do not name
// by one absolute path.
bool overlayUpperLayer(const MountEntry& mount, std::string& path);

// The absolute path under which this process reaches the open folder `fd`,
// checked to lead to that very folder; 0, or an errno value when it has none
// (it was removed, or lies outside this process's root).
int pathOfFolder(int fd, std::string& path);

} // namespace quarvel::shell::platform

#pragma once
// The mount table of this process (/proc/self/mountinfo): whether a mount lies
// below a folder is answered from it without walking the folder.

#include <cstdint>
#include <string>
#include <vector>

namespace quarvel::shell::platform {

// One line of the table: the mount's id, its parent's, the file system's
// device ("major:minor"), the folder of that file system it shows (its root)
// and where it is seen (its mount point). Root and mount point come with the
// octal escapes the kernel writes for a blank, a tab, a line end and a
// backslash turned back into those characters.
struct MountEntry {
    std::uint64_t id = 0;
    std::uint64_t parent = 0;
    std::string device;
    std::string root;
    std::string mountPoint;
};

// False for a line that lacks one of those fields or has no number where one
// belongs.
bool parseMountLine(const std::string& line, MountEntry& entry);

// Whether a mount of `table` lies below the absolute path `folder`, which
// lies on the mount `mountId`: a mount point below that path (the folder's
// own mount point does not count), or, whatever view it is seen through, a
// mount point on the folder's file system at or below the folder's place
// within that file system. Another view of the file system (a bind mount)
// shows the folder under another path, and a mount made there is not seen
// from here, yet it still sits in the folder.
bool hasMountBelow(const std::vector<MountEntry>& table, const std::string& folder, std::uint64_t mountId);

// hasMountBelow on this process's table; 0, or an errno value when the table
// cannot be read.
int findMountBelow(const std::string& folder, std::uint64_t mountId, bool& found);

// The absolute path under which this process reaches the open folder `fd`,
// checked to lead to that very folder; 0, or an errno value when it has none
// (it was removed, or lies outside this process's root).
int pathOfFolder(int fd, std::string& path);

} // namespace quarvel::shell::platform

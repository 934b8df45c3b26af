#pragma once
// The mount table of this process (/proc/self/mountinfo): whether a mount lies
// below a folder is answered from it without walking the folder.

#include <string>

namespace quarvel::shell::platform {

// The mount point of one line of the table, with the octal escapes the kernel
// writes for a blank, a tab, a line end and a backslash turned back into
// those characters; false for a line that has no mount point field.
bool mountPointOfLine(const std::string& line, std::string& mountPoint);

// Sets `found` when a mount point of the table lies below the absolute path
// `folder` (the folder's own mount point does not count); 0, or an errno
// value when the table cannot be read.
int findMountBelow(const std::string& folder, bool& found);

// The absolute path under which this process reaches the open folder `fd`,
// checked to lead to that very folder; 0, or an errno value when it has none
// (it was removed, or lies outside this process's root).
int pathOfFolder(int fd, std::string& path);

} // namespace quarvel::shell::platform

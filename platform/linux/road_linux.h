#pragma once
// The road of a private file: the one name of the process through which every
// step of the stores of the file reaches the folder its last preparation
// opened, which can be closed for a step and opened again. It is a descriptor
// of the process ("/proc/self/fd/N"); where the system has no /proc, it is a
// link of the process's own, in a private folder made for it and removed at
// the process's end, that leads to the folder by its name.

#include "platform/fd.h"

#include <string>

namespace quarvel::platform::road {

// Points the road of `file` at the open folder `folder`, whose name is
// `folderPath`: the same road as for the last preparation of `file`, or, for
// another file, one named as none before, so that no file is given a name
// QSettings knew for another. The folder reached through the road, or empty
// where no road can be made.
std::string through(int folder, const std::string& folderPath, const std::string& file);

// A descriptor of its own of the folder the road `roadPath` (a `through`
// name) leads to when open: the folder opened, or, for a link, the folder its
// name names now; none when `roadPath` is not the road now.
Fd folderOf(const std::string& roadPath);

} // namespace quarvel::platform::road

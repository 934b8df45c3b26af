#pragma once
// The road of a private file: the one descriptor of the process through which
// every step of the stores of the file reaches the folder its last
// preparation opened ("/proc/self/fd/N"), which can be closed for a step and
// opened again.

#include "platform/fd.h"

#include <string>

namespace quarvel::platform::road {

// Points the road of `file` at the open folder `folder`: the same descriptor
// as for the last preparation of `file`, or, for another file, one numbered
// above any before, so that no file is given a name QSettings knew for
// another. The folder reached through /proc, or empty where the system has no
// /proc (or no higher number).
std::string through(int folder, const std::string& file);

// A descriptor of its own of the folder the road `roadPath` (a `through`
// name) leads to when open; none when `roadPath` is not the road now.
Fd folderOf(const std::string& roadPath);

} // namespace quarvel::platform::road

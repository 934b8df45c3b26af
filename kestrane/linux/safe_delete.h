#pragma once
// Deleting what one absolute path names without ever going through a symbolic
// link: a link is removed itself, never its target, and the walk below a
// folder never leaves it. Results are the shell file operation's numbers.

#include "kestrane/delete_checks.h"

#include <string>

namespace quarvel::shell::platform {

// 0 when `path` may be deleted: absolute, not the root, no "." or ".." part,
// every folder on the way there and no symbolic link (else 0x7C), and the
// item exists (else 2).
int checkDeletable(const std::string& path);

int deletePermanently(const std::string& path);

} // namespace quarvel::shell::platform

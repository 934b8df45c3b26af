#pragma once
// The paths a deletion refuses before the shell sees them, the same on every
// system: a root, a path that is not absolute, "." and ".." parts. What makes
// a path absolute, links on the way and wildcards are the platform's to judge.

#include "kestrane/text_forms.h"

namespace quarvel::shell {

// The file operation's numbers for the refusals, so that every system reports
// them alike.
constexpr int deleteRefusedRoot = 0x74; // DE_ROOTDIR
constexpr int deleteRefusedInvalid = 0x7C; // DE_INVALIDFILES
constexpr int deleteRefusedNoSuchFile = 2;

// 0 when `path` (with the system's separators) may go to the shell, else the
// number above that says why not.
template <typename Char>
int checkDeletablePath(const Text<Char>& path);

} // namespace quarvel::shell

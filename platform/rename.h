#pragma once
// Renaming that never replaces what already has the new name.

#include <string>

namespace quarvel::platform {

// Renames `from` of the open folder `fromFd` to `to` of the open folder `toFd`
// (AT_FDCWD for paths), never over an item already there: 0 once the item is
// at `to` and `from` no longer names it, EEXIST when another item has `to`
// (the item itself under a second name included), or the errno value of the
// step that failed.
//
// Where the system or the file system cannot refuse to replace in the rename
// itself (renameat2 answers EINVAL, ENOSYS or EOPNOTSUPP: NFS, many FUSE file
// systems), only steps that never replace take the new name. What is not a
// folder takes it by a hard link; `from` then goes by a rename to a hidden
// name of random digits beside it (`.renaming-` and 16 hexadecimal digits),
// which is removed only when it is the item linked: a newer item saved at
// `from` meanwhile goes back there, and the item stays at `to`; where a writer
// gave `to` to an item of its own before that, the item goes back to `from`
// instead (EEXIST). Where the file system links no file (or not this one:
// another user's under the system's protection of hard links, an immutable
// one), the call fails with the link's error (EPERM, EOPNOTSUPP, ...), and
// nothing moves. A folder is renamed over an empty folder made at `to` first,
// which is removed again wherever a writer moved it meanwhile, when the
// rename fails or did not replace it, and only while it is still empty: a
// folder with anything in it is never replaced, so what a writer put there
// stays (EEXIST).
//
// What remains on that road: a writer that puts an empty folder of its own in
// place of that empty folder, before the rename or the clean-up, loses that
// empty folder, and one that moves the empty folder away in the instant after
// it is made, before the call holds it, finds it where it moved it. A writer
// that moves the link away from `to` before `from` goes leaves the item under
// that name too. A writer that saves at `from` twice within the call, the
// second time while its first save is out at the hidden name, finds the first
// there, as it finds one that the file system will not link back. A process
// killed between the steps leaves the item under both names, or under `to` and
// the hidden name. As after any rename, an item renamed over `to` once the
// link is made replaces the item.
int renameNoReplace(int fromFd, const std::string& from, int toFd, const std::string& to);

} // namespace quarvel::platform

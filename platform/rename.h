#pragma once
// Renaming that never replaces what already has the new name.

#include <string>

namespace quarvel::platform {

// Renames `from` of the open folder `fromFd` to `to` of the open folder `toFd`
// (AT_FDCWD for paths), never over an item already there: 0 once the item is at
// `to` and `from` no longer names it, EEXIST when another item has `to` (the
// item itself under a second name included), or the errno value of the step
// that failed.
//
// Where the system or the file system cannot refuse to replace in the rename
// itself (renameat2 answers EINVAL, ENOSYS or EOPNOTSUPP: NFS, many FUSE file
// systems), only steps that never replace take the new name. What is not a
// folder takes it by a hard link; `from` then goes by a rename to a hidden name
// of random digits beside it (`.renaming-` and 16 hexadecimal digits), which is
// removed only when it is the item linked: a newer item saved at `from`
// meanwhile goes back there by a hard link, and the item stays at `to`; where a
// writer gave `to` to an item of its own between the link and the call's look
// at it, the item goes back to `from` instead (EEXIST). Where the file system
// links no file (or not this one: another user's under the system's protection
// of hard links, an immutable one), the call fails with the link's error
// (EPERM, EOPNOTSUPP, ...), and nothing moves.
//
// Where a step after the link fails (a look, the rename of `from`, the removal
// of the hidden name), what the hidden name took goes back to `from`, and `to`
// goes again by the same road (a rename to a hidden name beside it, removed
// only while `from` names what it took), so only while `from` still names the
// item: an item whose old name a writer's save took meanwhile keeps `to`. The
// answer is the error of that step. Where the clean-up itself fails, or a
// writer takes a name back meanwhile, an item keeps a second name rather than
// lose its last: `to` beside `from`, or the hidden name beside the one it has.
// Where what the hidden name took cannot go back to `from` because a writer
// saved there once more meanwhile, it stays at the hidden name, and the answer
// is EBUSY. A file of another user's in a folder with the sticky bit that the
// system lets the caller link cannot leave that folder (EPERM); where `to` lies
// in such a folder too, the caller cannot remove the second link at `to`
// either, and it stays.
//
// A folder is renamed over an empty folder (mode 0700) made at `to` first,
// which is removed again wherever a writer moved it meanwhile, when the rename
// fails or did not replace it, and only while it is still empty: a folder with
// anything in it is never replaced, so what a writer put there stays (EEXIST).
// Where its removal fails otherwise, it stays at `to`, and the answer is the
// rename's error. A file system whose rename cannot replace an empty folder (a
// FAT image through fusefat) moves no folder so: every one fails with EPERM and
// stays, although a plain rename to a free name works there.
//
// What remains on that road: a writer that puts an empty folder of its own in
// place of that empty folder, before the rename or the clean-up, loses that
// empty folder, and one that moves the empty folder away in the instant after
// it is made, before the call holds it, finds it where it moved it. A writer
// that moves the link away from `to` before `from` goes leaves the item under
// that name too. A process killed between the steps leaves the item under both
// names, or under `to` and the hidden name, and a folder's move killed after
// its empty folder was made leaves that empty folder at `to`. As after any
// rename, an item renamed over `to` once the call has looked at it replaces the
// item.
int renameNoReplace(int fromFd, const std::string& from, int toFd, const std::string& to);

} // namespace quarvel::platform

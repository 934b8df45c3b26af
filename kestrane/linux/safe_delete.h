#pragma once
// Deleting what one absolute path names without ever going through a symbolic
// link or into another mount: a link is removed itself, never its target, and
// the walk below a folder never leaves it. Everything after the path is
// walked works from open folder handles, so a name swapped on the way after
// the check cannot redirect it; a tree of any depth is walked with a few
// handles open. Results are the shell file operation's numbers.

#include "kestrane/delete_checks.h"
#include "kestrane/linux/error_codes.h"
#include "platform/fd.h"
#include "platform/rename.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <sys/stat.h>
#include <sys/types.h>

namespace quarvel::shell::platform {

// What the deletion needs to know of a file system object: its mount (the
// mount id the kernel gives every file) and its device.
struct ItemStatus {
    mode_t mode = 0;
    dev_t device = 0;
    ino_t inode = 0;
    uid_t owner = 0;
    std::uint64_t mount = 0;
};

// The status of `name` in the folder `dirFd` without following a link; an
// empty `name` gives the folder's own.
Errno statusAt(int dirFd, const char* name, ItemStatus& status);

// Opens `name` of `dirFd` and reads the status of what it opened.
Errno openWithStatus(int dirFd, const char* name, int flags, quarvel::platform::Fd& opened, ItemStatus& status);

// The top folder of the mount the folder `place` (open as `parentFd`) lies
// on: up from there for as long as ".." stays on that mount (at the top it
// leads into the mount below, or, at "/", to itself). `levels` counts the
// steps up.
Errno openMountTop(int parentFd, const ItemStatus& place, quarvel::platform::Fd& top, std::size_t& levels);

// Whether `b` lies on the file system and mount of `a`. A mount is told by its
// id: an overlay gives a non-directory the device of the layer that holds it
// and a folder its own, so between a folder and what is not one the device
// says nothing. Between folders it still counts: a nested file system that
// shares its parent's mount (a btrfs subvolume) has a device of its own, and
// what is not a folder is only reached through the folder that holds it. A
// non-directory that is itself mounted somewhere has a mount id of its own.
inline bool sameMount(const ItemStatus& a, const ItemStatus& b)
{
    return a.mount == b.mount && (!S_ISDIR(a.mode) || !S_ISDIR(b.mode) || a.device == b.device);
}

// One object: inode numbers are only unique on one device.
inline bool sameItem(const ItemStatus& a, const ItemStatus& b)
{
    return a.mount == b.mount && a.device == b.device && a.inode == b.inode;
}

// The item a path names: the folder that holds it, opened without following
// links, and that folder's status, the item's name there, the item itself
// (open as a path, never followed) and its status, and the path without
// doubled or closing separators. The folder places the item on a file system,
// also where the item is no folder (on an overlay it reports the device of a
// layer). The item is held open because its status identifies it in every
// later step: an overlay whose layers lie on different file systems gives a
// folder a new inode number whenever the kernel forgets it, which it may once
// nothing holds it.
struct HeldItem {
    quarvel::platform::Fd parent;
    ItemStatus parentStatus;
    std::string name;
    quarvel::platform::Fd self;
    ItemStatus status;
    std::string path;
};

// The deletion's refusals in the file operation's numbers.
constexpr FileOpCode refusedRoot(deleteRefusedRoot);
constexpr FileOpCode refusedInvalid(deleteRefusedInvalid);
constexpr FileOpCode refusedOtherMount(quarvel::platform::ErrorNotSupported);

// Logs (the log domain Kestrane) that `path` is refused and why, in the words
// `format` makes of what follows it; answers refusedOtherMount (50).
FileOpCode refuse(const std::string& path, const char* format, ...) __attribute__((format(printf, 2, 3)));

// How many refusals were logged on this thread so far: a road takes the count
// at its start and hands it to `explained` with its answer.
std::uint64_t refusalsSaid();

// `answer`, the answer of a road for `path` that began when refusalsSaid()
// was `said`. An answer 50 that no refusal explained since came from a step
// that the system or the file system does not support (an errno value that
// reads 50), and the log says so.
FileOpCode explained(const std::string& path, std::uint64_t said, FileOpCode answer);

// 0 when `path` names an item that may be deleted: absolute, not the root, no
// "." or ".." part, no folder on the way missing, a symbolic link or no
// folder (else 0x7C), the item exists (else 2) and is not a mount point (else
// 50).
FileOpCode holdItem(const std::string& path, HeldItem& item);

// Whether a check of the mounts below a folder logs what it could not see
// (the upper layer of its overlay not reached, no mount table): the check
// made again where the folder lies in the Trash would only repeat what the
// check before the move said.
enum class EUnseen { Tell, AlreadyTold };

// For a held folder: 50 when a mount lies anywhere below it, also one that
// only another view of its file system shows, or, for a folder on an overlay
// whose upper layer this process reaches (upper_layer.h), one at or below its
// copy there; 0 when none does, else why it could not be checked (0x7C when
// its name holds another item now, 2 when it holds none). Every 50 is logged
// with its reason.
FileOpCode refuseMountsBelow(const HeldItem& item, EUnseen unseen = EUnseen::Tell);

// Renames `from` of `fromFd` to `to` of `toFd`, never over an item already
// there (EEXIST), as quarvel::platform::renameNoReplace does.
inline Errno renameNoReplace(int fromFd, const std::string& from, int toFd, const std::string& to)
{
    return Errno(quarvel::platform::renameNoReplace(fromFd, from, toFd, to));
}

// `name` followed by `suffix`, with `name` cut short where both would pass
// `limit` bytes: before the first character that does not fit whole, a byte
// outside valid UTF-8 counting as a character of its own.
std::string nameWithSuffix(const std::string& name, const std::string& suffix, std::size_t limit);

// How many names of the form `NAME.put-back`, `NAME.put-back.2`, ... a
// put-back tries before it turns to names with a random part, which no writer
// of the folder can take in advance.
constexpr int sequentialPutBackNames = 3;

// The folder of a Trash folder (beside its files/ and info/, so the Trash
// neither lists nor empties it) that takes what a move took into the Trash and
// can go back neither to its name nor beside it.
constexpr const char* setAsideFolder = "not-put-back";

// Puts `from` of the folder `fromFd`, which a move took from the held item's
// folder, back there under the item's name. When a writer of that folder has
// given the name to another item meanwhile, it goes beside it under a fresh
// name, never over an item: the item's name with ".put-back", then
// ".put-back.2" up to sequentialPutBackNames, then ".put-back." and a random
// part. When no name there can be had, it goes into the folder setAsideFolder
// of the Trash folder `trashFd` (made when needed; none for -1), or, where
// that folder cannot take it for whatever reason, into that Trash folder
// itself. The log says where it went whenever that is not its name. 0 with
// `placedAs` set to its name beside the item's, or the error that kept it
// out of the item's folder: then it lies in the set-aside folder or the Trash
// folder, or, where no rename could take it there either, still in `fromFd`.
Errno putBack(int fromFd, const std::string& from, const HeldItem& item, int trashFd, std::string& placedAs);

// What a move of a held item came to: a type of its own, not an errno value,
// so that no answer of the system's (ESTALE from a network file system, say)
// is ever taken for one of these.
enum class EMoved {
    Done, // the held item has the new name, and its own no longer
    NameTaken, // another item has the new name (EEXIST): nothing moved
    NotTheItem, // the move took another item, which was put back (putBack)
    Failed, // a step failed, `error` says which
};

struct SMove {
    EMoved moved = EMoved::Failed;
    Errno error; // for Failed: the errno value of the step that failed
    // What the move took is still at the new name, where no rename could
    // take it out again: the only name it has there.
    bool leftAtNewName = false;
};

// Moves the held item to the name `to` in the folder `toFd`, never over an
// item already there. The move goes by the item's name, which a writer of its
// folder may have given to another item since the item was held: what the
// move took is checked to be the held item, and anything else is put back
// (putBack, with the Trash folder `trashFd`): NotTheItem. Where a step fails
// (Failed), also the look at what the move took, what was taken goes back
// the same way; what the move left at the new name that is no item to put
// back stays there, and the log says what it is: a second link of what the
// item's name still holds, which the move could not give up, the empty
// folder made for a folder where no removal takes it, or what no look can
// tell.
SMove moveHeldItem(const HeldItem& item, int toFd, const std::string& to, int trashFd);

// Refuses a folder that holds a mount point (50), in any view of its file
// system or at its copy in the upper layer of its overlay, before anything is
// deleted; a folder whose name was given to another item since its path was
// checked gives 0x7C, as in refuseMountsBelow. Every 50 is logged with its
// reason.
FileOpCode deletePermanently(const std::string& path);

} // namespace quarvel::shell::platform

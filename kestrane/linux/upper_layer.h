#pragma once
// The upper layer of an overlay as this process reaches it. Wherever a folder
// of an overlay holds anything of its own, the overlay keeps a copy of it in
// its upper layer; what is mounted on that copy the overlay does not show,
// yet a rename there carries it along, and a later delete through the upper
// layer's own path empties it. The mount table names the upper layer only by
// the path its mounter gave, which may lead nowhere here (the root of a
// container, an upper file system detached or moved since) or to another
// folder: a folder found there is taken for the upper layer only when the
// overlay tells it is.

#include "kestrane/linux/mount_table.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace quarvel::shell::platform {

// The copy of an overlay's folder in the upper layer: its path as this
// process reaches it, and the mount that shows it there.
struct UpperCopy {
    std::string path;
    std::uint64_t mount = 0;
};

// Finds the copy in the upper layer of the overlay `overlay` (its line of
// the mount table `table`) of the overlay's folder open as `folder`, whose
// path is `folderPath`. False where the upper layer is not reached, `why`
// saying why: the table names none by an absolute path (a read-only overlay,
// a relative name), nothing is at that path here, or the folder there is not
// the overlay's upper layer (isUpperCopy of the overlay's root, where a mount
// of the table shows it at its mount point here, one no other mount covers,
// else of the top folder of the folder's mount, and the folder at its place
// there). The copy need not exist: a folder only
// the lower layers hold has none yet.
bool findUpperCopy(const std::vector<MountEntry>& table, const MountEntry& overlay, int folder,
    const std::string& folderPath, UpperCopy& copy, std::string& why);

// Whether the folder open as `candidate` is the copy in the upper layer of
// the overlay's folder open as `folder`, told by the overlay's own file
// handle of the folder where the kernel gives one that names the upper copy
// (isUpperCopyByHandle), else by the inode number it lists for the folder
// (isUpperCopyByNumber).
bool isUpperCopy(int folder, int candidate);

// What the overlay's file handle of `folder` tells: it names the file system
// of the copy (its UUID) and the copy's own handle there. Nothing where the
// kernel gives the overlay no handle of it (before Linux 6.6, unless the
// overlay is exported over NFS) or the handle names the folder's origin in
// a lower layer (the overlay's root always names its upper copy).
std::optional<bool> isUpperCopyByHandle(int folder, int candidate);

// Whether the overlay lists for the folder's "." entry the candidate's inode
// number, as it lists the copy's own. A kernel without the handle tells no
// more (an overlay's folders report the overlay's device), so a folder with
// that number on another file system is taken for the copy.
bool isUpperCopyByNumber(int folder, int candidate);

} // namespace quarvel::shell::platform

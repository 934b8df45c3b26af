#include "kestrane/linux/upper_layer.h"

#include "kestrane/linux/safe_delete.h"
#include "platform/linux/fd_posix.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/ioctl.h>
#include <vector>

namespace quarvel::shell::platform {

using quarvel::platform::Fd;
using quarvel::platform::FolderListing;
using quarvel::platform::openAt;
using quarvel::platform::openListing;

namespace {

// AT_HANDLE_FID (Linux 6.5): a handle that names the file, also where the
// file system cannot open files by handle, as an overlay's folders.
constexpr int handleThatNames = 0x200;

// The overlay's handle types: its record with three bytes before it (to
// align what follows), and the record alone (older kernels).
constexpr int overlayHandleAligned = 0xf8;
constexpr int overlayHandlePlain = 0xfb;
// The record: version 0, the magic byte, its length, flags, the type of the
// layer's own handle, the UUID of the layer's file system, and that handle.
constexpr unsigned char overlayRecordMagic = 0xfb;
constexpr unsigned char overlayRecordUpper = 1 << 2;
constexpr std::size_t uuidSize = 16;
constexpr std::size_t overlayRecordHeader = 5 + uuidSize;

// FS_IOC_GETFSUUID (Linux 6.5), which the system's headers may lack.
struct FileSystemUuid {
    unsigned char length;
    unsigned char uuid[uuidSize];
};
constexpr unsigned long getFileSystemUuid = _IOR(0x15, 0, FileSystemUuid);

struct Handle {
    int type = 0;
    std::vector<unsigned char> bytes;
};

bool handleOf(int fd, int flags, Handle& handle)
{
    alignas(file_handle) unsigned char buffer[sizeof(file_handle) + MAX_HANDLE_SZ];
    auto* raw = reinterpret_cast<file_handle*>(buffer);
    raw->handle_bytes = MAX_HANDLE_SZ;
    int mountId = 0;
    if (::name_to_handle_at(fd, "", raw, &mountId, AT_EMPTY_PATH | flags) != 0)
        return false;
    handle.type = raw->handle_type;
    handle.bytes.assign(raw->f_handle, raw->f_handle + raw->handle_bytes);
    return true;
}

// A handle that names the file: the one that only names it, or, on a kernel
// without those, the one that can open it.
bool namingHandleOf(int fd, Handle& handle)
{
    return handleOf(fd, handleThatNames, handle) || handleOf(fd, 0, handle);
}

// The parts of an overlay's handle.
struct OverlayHandle {
    bool upper = false;
    unsigned char uuid[uuidSize] = {};
    Handle layers;
};

bool parseOverlayHandle(const Handle& handle, OverlayHandle& parsed)
{
    const std::size_t at = handle.type == overlayHandleAligned ? 3 : 0;
    if ((handle.type != overlayHandleAligned && handle.type != overlayHandlePlain)
        || handle.bytes.size() < at + overlayRecordHeader)
        return false;
    const unsigned char* record = handle.bytes.data() + at;
    const std::size_t length = record[2];
    if (record[0] != 0 || record[1] != overlayRecordMagic || length < overlayRecordHeader
        || at + length > handle.bytes.size())
        return false;
    parsed.upper = (record[3] & overlayRecordUpper) != 0;
    parsed.layers.type = record[4];
    std::copy(record + 5, record + overlayRecordHeader, parsed.uuid);
    parsed.layers.bytes.assign(record + overlayRecordHeader, record + length);
    return true;
}

// The UUID of the file system of the open folder `folder`; false where it
// has none or the kernel cannot tell.
bool fileSystemUuidOf(int folder, unsigned char (&uuid)[uuidSize])
{
    Fd opened;
    FileSystemUuid answer {};
    if (openAt(folder, ".", O_RDONLY | O_DIRECTORY, opened) != 0
        || ::ioctl(opened.get(), getFileSystemUuid, &answer) != 0 || answer.length != uuidSize)
        return false;
    std::copy(answer.uuid, answer.uuid + uuidSize, uuid);
    return true;
}

// The inode number the listing of `folder` gives its "." entry.
bool listedInode(int folder, ino_t& inode)
{
    FolderListing listing;
    if (openListing(folder, listing) != 0)
        return false;
    while (const dirent* entry = ::readdir(listing.get())) {
        if (std::strcmp(entry->d_name, ".") == 0) {
            inode = entry->d_ino;
            return true;
        }
    }
    return false;
}

} // namespace

std::optional<bool> isUpperCopyByHandle(int folder, int candidate)
{
    Handle own;
    OverlayHandle parsed;
    if (!namingHandleOf(folder, own) || !parseOverlayHandle(own, parsed) || !parsed.upper)
        return std::nullopt;
    Handle theirs;
    if (!namingHandleOf(candidate, theirs) || theirs.type != parsed.layers.type || theirs.bytes != parsed.layers.bytes)
        return false;
    // Handles are only unique on one file system. A file system without a
    // UUID gives the overlay none to record.
    constexpr unsigned char noUuid[uuidSize] = {};
    unsigned char uuid[uuidSize];
    return std::equal(parsed.uuid, parsed.uuid + uuidSize, noUuid) || !fileSystemUuidOf(candidate, uuid)
        || std::equal(parsed.uuid, parsed.uuid + uuidSize, uuid);
}

bool isUpperCopyByNumber(int folder, int candidate)
{
    ino_t listed = 0;
    ItemStatus status;
    return listedInode(folder, listed) && !statusAt(candidate, "", status) && status.inode == listed;
}

bool isUpperCopy(int folder, int candidate)
{
    if (const std::optional<bool> byHandle = isUpperCopyByHandle(folder, candidate))
        return *byHandle;
    return isUpperCopyByNumber(folder, candidate);
}

namespace {

// The overlay's root as a mount of `table` that shows it here: a mount of the
// overlay `overlay` whose root is the overlay's, open at its top folder. One
// that another mount covers at its mount point is not reached there.
bool openOverlayRoot(const std::vector<MountEntry>& table, const MountEntry& overlay, Fd& root)
{
    for (const MountEntry& entry : table) {
        ItemStatus status;
        if (entry.type == overlay.type && entry.device == overlay.device && entry.root == "/"
            && !openWithStatus(AT_FDCWD, entry.mountPoint.c_str(), O_PATH | O_DIRECTORY, root, status)
            && status.mount == entry.id)
            return true;
    }
    return false;
}

} // namespace

bool findUpperCopy(const std::vector<MountEntry>& table, const MountEntry& overlay, int folder,
    const std::string& folderPath, UpperCopy& copy, std::string& why)
{
    std::string upper, place;
    if (!overlayUpperLayer(overlay, upper)) {
        why = "the mount table names no upper layer by an absolute path";
        return false;
    }
    if (!placeInFileSystem(overlay, folderPath, place)) {
        why = "the folder is not where the mount table shows the overlay";
        return false;
    }
    // The path as the kernel took it when mounting: links followed.
    Fd layer;
    if (const int err = openAt(AT_FDCWD, upper.c_str(), O_PATH | O_DIRECTORY, layer)) {
        why = "no folder is at " + upper + " here (" + std::strerror(err) + ")";
        return false;
    }
    // A folder of the overlay, and the folder at its place in what the path
    // leads to. The overlay numbers its root by the root's upper copy in
    // every mode, but a folder its lower layer holds perhaps by that layer
    // (xino=on, or both layers on one file system): the root where a mount
    // shows it here, else the top folder of the folder's own mount.
    ItemStatus status, layerStatus;
    Fd top, topCopy;
    std::string topPlace = ".";
    std::size_t levels = 0;
    if (!openOverlayRoot(table, overlay, top)) {
        if (overlay.root != "/")
            topPlace = overlay.root.substr(1);
        if (statusAt(folder, "", status) || openMountTop(folder, status, top, levels))
            top.reset();
    }
    if (!top.valid() || openAt(layer.get(), topPlace.c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW, topCopy) != 0
        || !isUpperCopy(top.get(), topCopy.get())) {
        why = "the overlay does not tell that " + upper + " here is its upper layer";
        return false;
    }
    std::string layerPath;
    if (statusAt(layer.get(), "", layerStatus) || pathOfFolder(layer.get(), layerPath) != 0) {
        why = "the folder at " + upper + " has no path here";
        return false;
    }
    copy.path = place == "/" ? layerPath : layerPath == "/" ? place : layerPath + place;
    copy.mount = layerStatus.mount;
    return true;
}

} // namespace quarvel::shell::platform

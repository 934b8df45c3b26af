#include "platform/rename.h"

#include "platform/linux/fd_posix.h"
#include "platform/random.h"

#include <cerrno>
#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

namespace quarvel::platform {

namespace {

int statusOf(int dirFd, const std::string& name, struct stat& status)
{
    return ::fstatat(dirFd, name.c_str(), &status, AT_SYMLINK_NOFOLLOW) == 0 ? 0 : errno;
}

bool sameItem(const struct stat& a, const struct stat& b)
{
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// A name in the folder of `name` that no one can take in advance: 16
// hexadecimal digits from the system's random source.
std::string hiddenBeside(const std::string& name, std::uint64_t random)
{
    char text[32];
    std::snprintf(text, sizeof text, ".renaming-%016" PRIx64, random);
    const std::size_t slash = name.rfind('/');
    return name.substr(0, slash == std::string::npos ? 0 : slash + 1) + text;
}

// Removes the empty folder open as `folder` (`status`) from the folder that
// holds it now, wherever a writer moved it; one with anything in it stays.
void removeWhereItIs(int folder, const struct stat& status)
{
    Fd parent;
    if (openAt(folder, "..", O_PATH | O_DIRECTORY, parent) != 0)
        return;
    std::string name;
    forEachEntry(parent.get(), [&](const dirent& entry) {
        if (entry.d_ino == status.st_ino)
            name = entry.d_name;
    });
    struct stat there {};
    if (!name.empty() && statusOf(parent.get(), name, there) == 0 && sameItem(there, status))
        ::unlinkat(parent.get(), name.c_str(), AT_REMOVEDIR);
}

// Renames the folder `from` over an empty folder made at `to` first: a
// rename replaces no folder with anything in it, and mkdir makes none where
// anything has the name.
int moveFolder(int fromFd, const std::string& from, int toFd, const std::string& to)
{
    if (::mkdirat(toFd, to.c_str(), 0700) != 0)
        return errno;
    // Held, so that it is found again wherever a writer moves it.
    Fd made;
    struct stat status {};
    int err = openAt(toFd, to.c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW, made);
    if (!err && ::fstat(made.get(), &status) != 0)
        err = errno;
    // The empty folder goes again, only while empty (rmdir removes no folder
    // with anything in it): what a writer put in it, or in its place, is the
    // writer's, and the name is taken.
    struct stat there {};
    if (err)
        return ::unlinkat(toFd, to.c_str(), AT_REMOVEDIR) == 0 || statusOf(toFd, to, there) != 0 ? err : EEXIST;
    if (::renameat(fromFd, from.c_str(), toFd, to.c_str()) == 0) {
        // The rename replaced it, unless a writer moved it away first.
        if (::fstat(made.get(), &there) == 0 && there.st_nlink != 0)
            removeWhereItIs(made.get(), status);
        return 0;
    }
    err = errno;
    const bool held = statusOf(toFd, to, there) == 0;
    if (held && sameItem(there, status)) {
        if (::unlinkat(toFd, to.c_str(), AT_REMOVEDIR) != 0)
            return EEXIST;
    } else {
        removeWhereItIs(made.get(), status);
        if (held)
            return EEXIST;
    }
    return err == ENOTEMPTY || err == EEXIST ? EEXIST : err;
}

// What takeNameAway answers when the name named another item: no errno
// value, so that none of the system's (ESTALE from a network file system)
// is taken for it.
constexpr int anotherItem = -1;

// Takes the name `name` of `dirFd` away from the item `item` (no folder): by
// a rename to the hidden name `hidden` beside it first, which takes whatever
// has the name then, so that what a writer saved there meanwhile goes back
// to it, never over a newer item. 0 when the name named the item and is gone,
// anotherItem when it named another item, the errno value of the rename when
// that failed (ENOENT: nothing had the name), or that of the removal.
int takeNameAway(int dirFd, const std::string& name, const struct stat& item, const std::string& hidden)
{
    if (::renameat(dirFd, name.c_str(), dirFd, hidden.c_str()) != 0)
        return errno;
    struct stat took {};
    if (statusOf(dirFd, hidden, took) != 0)
        return anotherItem;
    int answer = anotherItem;
    if (sameItem(took, item)) {
        if (::unlinkat(dirFd, hidden.c_str(), 0) == 0)
            return 0;
        answer = errno;
    }
    // Where it cannot go back (a newer item has the name, or the file system
    // will not link it), it stays under the hidden name.
    if (S_ISDIR(took.st_mode))
        moveFolder(dirFd, hidden, dirFd, name);
    else if (::linkat(dirFd, hidden.c_str(), dirFd, name.c_str(), 0) == 0)
        ::unlinkat(dirFd, hidden.c_str(), 0);
    return answer;
}

// Moves what is not a folder, `item` when it was looked at, by a hard link
// at `to`, which never replaces, and then takes `from` away from it.
int moveByLink(int fromFd, const std::string& from, int toFd, const std::string& to, const struct stat& item)
{
    // Both hidden names are drawn before anything is made, so that a failed
    // draw leaves nothing to undo.
    std::uint64_t random[2];
    if (randomBytes(random, sizeof random) != 0)
        return EIO;
    if (::linkat(fromFd, from.c_str(), toFd, to.c_str(), 0) != 0)
        return errno;
    // What the link took is what `from` named then: the item, unless a writer
    // saved another there first, which is then what moves.
    struct stat linked {};
    if (const int err = statusOf(toFd, to, linked))
        return err;
    const int away = takeNameAway(fromFd, from, linked, hiddenBeside(from, random[0]));
    if (away == 0 || away == ENOENT)
        return 0;
    // `from` named another item, which stays: a newer one saved there after
    // the link, or the item itself when a writer gave `to` to an item of its
    // own meanwhile.
    if (away == anotherItem)
        return sameItem(linked, item) ? 0 : EEXIST;
    takeNameAway(toFd, to, linked, hiddenBeside(to, random[1]));
    return away;
}

} // namespace

int renameNoReplace(int fromFd, const std::string& from, int toFd, const std::string& to)
{
    if (::renameat2(fromFd, from.c_str(), toFd, to.c_str(), RENAME_NOREPLACE) == 0)
        return 0;
    if (errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP)
        return errno;
    struct stat item {};
    if (const int err = statusOf(fromFd, from, item))
        return err;
    return S_ISDIR(item.st_mode) ? moveFolder(fromFd, from, toFd, to) : moveByLink(fromFd, from, toFd, to, item);
}

} // namespace quarvel::platform

#include "platform/rename.h"

#include "platform/linux/fd_posix.h"
#include "platform/random.h"

#include <cerrno>
#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <fcntl.h>
#include <functional>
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

// Removes the empty folder made at `to` for a move that failed with `err`,
// only while it is empty (rmdir removes no folder with anything in it), and
// answers for the move: EEXIST where what has the name now is a writer's (its
// removal meets something in it, or no folder), else `err`. Where the removal
// fails otherwise, the empty folder stays.
int removeMadeFolder(int toFd, const std::string& to, int err)
{
    if (::unlinkat(toFd, to.c_str(), AT_REMOVEDIR) == 0 || errno == ENOENT)
        return err;
    return errno == ENOTEMPTY || errno == EEXIST || errno == ENOTDIR ? EEXIST : err;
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
    // The empty folder goes again, only while empty: what a writer put in
    // it, or in its place, is the writer's, and the name is taken.
    if (err)
        return removeMadeFolder(toFd, to, err);
    if (::renameat(fromFd, from.c_str(), toFd, to.c_str()) == 0) {
        // The rename replaced it, unless a writer moved it away first.
        struct stat there {};
        if (::fstat(made.get(), &there) == 0 && there.st_nlink != 0)
            removeWhereItIs(made.get(), status);
        return 0;
    }
    err = errno == ENOTEMPTY || errno == EEXIST ? EEXIST : errno;
    struct stat there {};
    const bool held = statusOf(toFd, to, there) == 0;
    if (held && sameItem(there, status))
        return removeMadeFolder(toFd, to, err);
    removeWhereItIs(made.get(), status);
    return held ? EEXIST : err;
}

// What takeNameAway answers when the name named an item that has no other
// name, which went back to it: no errno value, so that none of the system's
// is taken for it.
constexpr int anotherItem = -1;

// Gives what a rename took from `name` of `dirFd` to `hidden` back to
// `name`: by a hard link, which never replaces (a folder by moveFolder),
// after which `hidden` goes. 0, or the errno value of the step that failed:
// of the link (EEXIST where a writer gave `name` to another item meanwhile),
// and what was taken stays at `hidden`; or of the removal, and it has both
// names.
int giveBack(int dirFd, const std::string& hidden, const std::string& name, bool folder)
{
    if (folder)
        return moveFolder(dirFd, hidden, dirFd, name);
    if (::linkat(dirFd, hidden.c_str(), dirFd, name.c_str(), 0) != 0)
        return errno;
    return ::unlinkat(dirFd, hidden.c_str(), 0) == 0 ? 0 : errno;
}

// Takes the name `name` of `dirFd` away from what it names, only while that
// has another name (`hasAnother` says, of what was taken): a rename to the
// hidden name `hidden` beside it first takes whatever has the name then, and
// what it took is removed only so; anything else (a newer item a writer
// saved there meanwhile, or what a failed look cannot tell) goes back
// (giveBack), never over another item. 0 once the name is gone; anotherItem
// when it named an item without another name, which went back (`took` is
// that item, `back` the answer of giveBack); else the errno value of the
// step that failed: of the rename (ENOENT: nothing had the name), where
// nothing moved, or of the look or the removal, after what was taken went
// back (`back`).
int takeNameAway(int dirFd, const std::string& name, const std::string& hidden,
    const std::function<bool(const struct stat& taken)>& hasAnother, struct stat& took, int& back)
{
    back = 0;
    if (::renameat(dirFd, name.c_str(), dirFd, hidden.c_str()) != 0)
        return errno;
    int err = statusOf(dirFd, hidden, took);
    if (!err && hasAnother(took)) {
        if (::unlinkat(dirFd, hidden.c_str(), 0) == 0)
            return 0;
        err = errno;
    }
    back = giveBack(dirFd, hidden, name, !err && S_ISDIR(took.st_mode));
    return err ? err : anotherItem;
}

// Moves what is not a folder by a hard link at `to`, which never replaces,
// and then takes `from` away from it.
int moveByLink(int fromFd, const std::string& from, int toFd, const std::string& to)
{
    // Both hidden names are drawn before anything is made, so that a failed
    // draw leaves nothing to undo.
    std::uint64_t random[2];
    if (randomBytes(random, sizeof random) != 0)
        return EIO;
    // The item, held: its inode number names no other item while it is
    // held, also once a writer's save has replaced it (where a file system
    // numbers its files itself, a look at it then fails instead).
    Fd item;
    if (const int err = openAt(fromFd, from.c_str(), O_PATH | O_NOFOLLOW, item))
        return err;
    if (::linkat(fromFd, from.c_str(), toFd, to.c_str(), 0) != 0)
        return errno;
    struct stat took {};
    int back = 0;
    // Where a later step fails, the new name goes again, only while the old
    // name names what it names: an item the old name no longer shows keeps
    // the new name, and a second name is left rather than its last removed.
    const auto giveUpTheNewName = [&] {
        takeNameAway(toFd, to, hiddenBeside(to, random[1]), [&](const struct stat& taken) {
            struct stat atFrom {};
            return statusOf(fromFd, from, atFrom) == 0 && sameItem(atFrom, taken);
        }, took, back);
    };
    // What the link took is what `from` named then: the item, unless a writer
    // saved another there first, which is then what moves.
    struct stat linked {};
    if (const int err = statusOf(toFd, to, linked)) {
        giveUpTheNewName();
        return err;
    }
    const int away = takeNameAway(fromFd, from, hiddenBeside(from, random[0]),
        [&](const struct stat& taken) { return sameItem(taken, linked); }, took, back);
    if (away == 0 || away == ENOENT)
        return 0;
    if (away != anotherItem) {
        giveUpTheNewName();
        return away;
    }
    // `from` named another item, now back there, unless a writer gave the
    // name to yet another meanwhile: it stays at the hidden name (EBUSY).
    if (back)
        return back == EEXIST ? EBUSY : back;
    // It was the item itself where a writer gave `to` to an item of its own
    // after the link, and nothing moved; else a newer item saved at `from`
    // after the link, and what the link took is at `to` alone.
    struct stat held {};
    return ::fstat(item.get(), &held) == 0 && sameItem(took, held) ? EEXIST : 0;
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
    return S_ISDIR(item.st_mode) ? moveFolder(fromFd, from, toFd, to) : moveByLink(fromFd, from, toFd, to);
}

} // namespace quarvel::platform

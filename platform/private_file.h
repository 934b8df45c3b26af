#pragma once
// A file that holds secrets of the user, made private before anything is
// written to it, and the steps that keep it when it cannot be used: moving it
// aside whole, and finding why it cannot be replaced. Results are Win32-style
// numbers (platform/errors.h).

#include <cstddef>
#include <cstdint>
#include <string>

namespace quarvel::platform {

// What a store of the user's private file reached (preparePrivateFile).
struct SPrivateFile {
    enum class EState {
        // The file, or the place it is made in, is reached through `path`.
        Reached,
        // A folder on the way to the file is not there and cannot be made:
        // nothing to read, and nothing can be written (`problem` says why).
        FolderMissing,
        // A folder (`problem` 5) or another special file (50) is in the
        // file's place.
        NotAFile,
        // The way to the file cannot be followed: `problem` says why (1921
        // links that lead back to themselves, 5 a folder that may not be
        // entered).
        Unreachable,
    };
    EState state = EState::Reached;
    std::uint32_t problem = 0;
    // When reached, the name by which every step reaches the file: through
    // the folder opened ("/proc/self/fd/N/<name>", the same N for every
    // preparation of the path given, never one an earlier path had), where
    // the system has /proc; else by its path, as a link there leads.
    std::string path;
    // The folder the file is written in, named as `path` names it: the one
    // to flush after the file was replaced.
    std::string folder;
    // The file reached, as the user knows it: the path given, or the file
    // the links there lead to.
    std::string shownPath;
};

// Makes the folder of `filePath` (0700; the folders above it as the user's
// defaults make them) and the file itself (0600, empty when new). A folder
// that exists, is ours and is no link, and a file of ours lose the
// permissions of group and others, changed on the folder and the file
// opened; what the user set for the owner stays (a file made 0000 stays so,
// and a folder its owner may not read or a file its owner may neither read
// nor write is left as it is). A folder that is a link (a user's dotfiles
// folder) is followed once: every step after is taken in the folder it led
// to when opened, whatever the folder's name leads to by then; that folder's
// own permissions stay its owner's. A file that is a link is followed, link
// after link, as the system follows it, to the file it leads to, which is
// made there when it is not there yet and tightened when it is ours; the
// links stay as they are. Another preparation of the same path points
// `path` at the folder it opens, and one of another path ends the earlier
// path's `path`: the steps of a store take place before the next store's
// preparation.
SPrivateFile preparePrivateFile(const std::string& filePath);

// Closes the road of `place` (its `path` through /proc): until it is opened
// again, or the next preparation of the file, every step by that name fails
// at once, finding no folder, and makes nothing. False, and nothing changes,
// where `place` has no road (no /proc), or not the road of the file prepared
// last.
bool closeRoad(const SPrivateFile& place);
// Leads the road of `place` to its folder again; false as above.
bool reopenRoad(const SPrivateFile& place);

// Makes an empty file at `path` (0600) when nothing is there; never through
// a link.
void createPrivateFile(const std::string& path);

// Readies the new copy of a private file, open as `handle` and not written
// yet: it loses the permissions of group and others, unless it had a name
// while they had them, when others may hold it open already: 5 then, and
// nothing must be written to it. A copy with no name yet (an unnamed file
// that a link gives its name later) can be opened by no one else. 0 or the
// error.
std::uint32_t makeCopyPrivate(int handle);

// Makes the new copy of a private file, open as `handle` and written whole,
// last written later than `replaced`, the file it is to replace, when the
// clock says otherwise: by a millisecond, the step in which a reader that
// notes a file's size and time tells two copies apart. The system's clock
// moves in ticks, and two copies written within one tick would otherwise look
// the same to it whenever their sizes are. Where the time cannot be set, the
// copy keeps the one it has.
void markCopyNewer(int handle, const std::string& replaced);

// Renames `path` to `target`, a name beside it in the same folder, when
// `path` still names the file open as `handle` (a file descriptor), never
// replacing what is at `target`. The name is checked against the handle
// (device and inode) and renamed in one open folder, so nothing but the open
// file moves, whatever the folders on the way become. 0, 183 when `target`
// exists, 6 when `path` names another file now, 87 when `target` lies in
// another folder, or the error of the rename.
std::uint32_t moveOpenFileAside(const std::string& path, int handle, const std::string& target);

// Why `filePath` cannot be replaced by a copy written beside it: the error of
// the first step that fails of opening it for writing (when it exists) and
// writing and flushing `bytes` bytes to a new file in its folder (where the
// writer's lock goes) and, when `filePath` is a link, in the folder of the
// file it leads to, link after link (where the copy goes), and renaming the
// copy over the file (170 where a file is mounted in its place); 0 when all
// work now. A folder in the file's place gives 5, any other special file 50.
std::uint32_t replacementProblem(const std::string& filePath, std::size_t bytes);

} // namespace quarvel::platform

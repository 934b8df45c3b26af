#pragma once
// A file that holds secrets of the user, made private before anything is
// written to it, and the steps that keep it when it cannot be used: moving it
// aside whole, and finding why it cannot be replaced. Results are Win32-style
// numbers (platform/errors.h).

#include <cstddef>
#include <cstdint>
#include <string>

namespace quarvel::platform {

// Makes the folder of `filePath` (0700; the folders above it as the user's
// defaults make them) and the file itself (0600, empty when new; never
// through a link). A folder that exists, is ours and is no link, and a file
// of ours, also one that `filePath` links to, lose the permissions of group
// and others, changed on the folder and the file opened; what the user set
// for the owner stays (a file made 0000 stays so, and a folder its owner may
// not read or a file its owner may neither read nor write is left as it is).
// A folder that is a link (a user's dotfiles folder) is followed once: the
// file is made and tightened in the folder it led to when opened, whatever
// the folder's name leads to by the end; that folder's own permissions stay
// its owner's. Failures are left to the writer to meet.
void preparePrivateFile(const std::string& filePath);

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
// file it leads to, link after link (where the copy goes); 0 when all work
// now. A folder in the file's place gives 5, any other special file 50.
std::uint32_t replacementProblem(const std::string& filePath, std::size_t bytes);

} // namespace quarvel::platform

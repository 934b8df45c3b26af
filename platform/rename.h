#pragma once
// Renaming that never replaces what already has the new name.

#include <string>

namespace quarvel::platform {

// Renames `from` of the open folder `fromFd` to `to` of the open folder
// `toFd` (AT_FDCWD for paths), never over an item already there: 0, EEXIST
// when `to` is taken, or the errno value of the step that failed. Where the
// system or the file system cannot refuse to replace in the rename itself
// (EINVAL, ENOSYS, EOPNOTSUPP), what is not a folder first gets the new name
// as a second link, which fails when the name is taken, and then loses the
// old one; a folder, which has no second link, and a file where the file
// system makes none, are renamed when the new name is free just before,
// which leaves only a writer racing for that name the chance to be replaced.
int renameNoReplace(int fromFd, const std::string& from, int toFd, const std::string& to);

} // namespace quarvel::platform

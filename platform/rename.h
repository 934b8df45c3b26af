#pragma once
// Renaming that never replaces what already has the new name.

#include <string>

namespace quarvel::platform {

// Renames `from` of the open folder `fromFd` to `to` of the open folder
// `toFd` (AT_FDCWD for paths), never over an item already there: 0, EEXIST
// when `to` is taken, or the errno value of the step that failed. Where the
// system or the file system cannot refuse to replace in the rename itself
// (EINVAL, ENOSYS, EOPNOTSUPP), the new name is first taken by an empty item
// of the same kind (a folder for a folder, else a file), made only where
// nothing has the name, and the item is then renamed over it; should that
// rename fail, the empty item goes again. Whatever has `from` when the rename
// runs is what moves, and no other item loses a name: only a writer that
// renames an item of its own over the empty one meanwhile loses that item.
int renameNoReplace(int fromFd, const std::string& from, int toFd, const std::string& to);

} // namespace quarvel::platform

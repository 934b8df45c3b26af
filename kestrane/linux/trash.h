#pragma once
// The freedesktop Trash, done here instead of by name through GIO: the item is
// moved from the folder handle its path was checked through, so a folder on
// the way swapped for a link meanwhile cannot send another item there.

#include "kestrane/linux/error_codes.h"

#include <string>

namespace quarvel::shell::platform {

// Moves what `path` names into the home Trash (a link at its name is
// followed when the link and the folder it leads to are the user's), or, when
// it lies on another mount than the home Trash (or the folder the home Trash
// would be made in), into the Trash at the top of that mount
// ($topdir/.Trash/$uid when that is a proper shared Trash, else
// $topdir/.Trash-$uid), with its information file. That file records the
// item's absolute path in the home Trash, and its path from $topdir in the
// Trash of another mount. The path's refusals are those of the permanent
// delete, a folder with a mount below it included; another item that takes
// the item's name before it moves is put back, with 0x7C. When no Trash can
// take the item (or the system will not rename it there: on an overlay
// without redirect_dir, a folder its lower layer holds) the result is 50 (112
// where the disk is full) and the item stays: it is never deleted for good
// instead; 80 when every name it could take in the Trash is taken. Every 50
// is logged with its reason.
FileOpCode moveToTrash(const std::string& path);

} // namespace quarvel::shell::platform

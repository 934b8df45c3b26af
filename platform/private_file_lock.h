#pragma once
// What stands at the name of a lock file taken beside a private file, as a
// process that takes such a lock by name meets it: it makes the file there
// when nothing is, and holds it with flock while it lives; a file no process
// holds is taken over (removed, while held by the taker, and made again),
// through a second lock file first (the name with a suffix added). Results are
// Win32-style numbers (platform/errors.h).

#include "platform/private_file.h"

#include <chrono>
#include <cstdint>
#include <string>

namespace quarvel::platform {

struct SLockFileState {
    enum class EState {
        // Nothing there.
        Free,
        // A lock file no process holds (`name`), which a taker may remove
        // and make again: every holder keeps its lock file held for as long
        // as it holds the lock, whatever the file's text says.
        Unheld,
        // A lock file a running process holds; `age` since it was last
        // written (when it was taken), whichever way the clocks differ.
        Held,
        // Something a taker can neither hold nor take over, which it would
        // wait on without end: `problem` says why (1921 a link, 5 a folder or
        // a file it may not write or remove, 50 any other special file).
        Blocked,
    };
    EState state = EState::Free;
    std::uint32_t problem = 0;
    std::chrono::milliseconds age{0};
    // Unheld: the file to take over. Held: the name of the file held.
    std::string name;
    // Held: the first line of its text (at most 64 bytes), where a taker
    // writes its process id.
    std::string firstLine;
    // Unheld: which file that is (its device and inode), so that a takeover
    // removes only the file looked at.
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
};

// The state of the lock file `lockName` in the folder that `place` reached,
// looked at through its road (also while the road is closed), never through
// a link and without waiting; while a file no process holds is there, the
// name a taker takes over through (`takeOverSuffix` added) is looked at the
// same way, and so on: Unheld names the last such file, whose take-over name
// is free. A place that reached no file has no lock: Free.
SLockFileState lockFileState(const SPrivateFile& place, const std::string& lockName,
                             const std::string& takeOverSuffix);

// Takes over the lock file `unheld` (lockFileState's Unheld) as a taker of
// the lock does, so that no two takers remove one file or one removes the lock
// another has just made: while it holds a take-over lock of its own made at
// the name with `takeOverSuffix` (never over what is there), and the file
// itself (flock), it removes the file, when the name still names that file,
// the one looked at. Whether it did; where it did not, another taker came
// first.
bool takeOverLockFile(const SPrivateFile& place, const SLockFileState& unheld, const std::string& takeOverSuffix);

} // namespace quarvel::platform

#pragma once
// What stands at the name of a lock file taken beside a private file, as a
// process that takes such a lock by name meets it: it makes the file there
// when nothing is, and holds it with flock while it lives; a file no process
// holds is taken over (removed and made again) once it is stale, through a
// second lock file first (the name with a suffix added). Results are
// Win32-style numbers (platform/errors.h).

#include "platform/private_file.h"

#include <chrono>
#include <cstdint>
#include <string>

namespace quarvel::platform {

struct SLockFileState {
    enum class EState {
        // Nothing there, or a lock file no process holds, which a taker can
        // remove and make again.
        Free,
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
};

// The state of the lock file `lockName` in the folder that `place` reached,
// looked at through that folder (also while its road is closed), never
// through a link and without waiting; while a file no process holds is there,
// the name a taker takes over through (`takeOverSuffix` added) is looked at
// the same way, and so on. A place that reached no file has no lock: Free.
SLockFileState lockFileState(const SPrivateFile& place, const std::string& lockName,
                             const std::string& takeOverSuffix);

} // namespace quarvel::platform

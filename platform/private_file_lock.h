#pragma once
// The locks that a save of a private file meets in the folder it writes in.
// The program's own: a lock file beside the file, made once (0600, never
// through a link) and never removed, held with flock by an open of it (the
// kernel lets it go when that open is closed, also when its process ends).
// And the lock file another library takes at a name beside the file (made
// there when nothing is, and held with flock while its taker lives), looked
// at while the program's own is held. Results are Win32-style numbers
// (platform/errors.h).

#include "platform/fd.h"
#include "platform/private_file.h"

#include <chrono>
#include <cstdint>
#include <string>

namespace quarvel::platform {

// Opens the program's lock file `lockName` in the folder that `place`
// reached, for reading and writing (flock over NFS needs it), making
// it when nothing is there. 0 and `file` open; 0 and nothing open where there
// is nothing to lock: a place that reached no file, or a folder that takes no
// new file (one that may not be written, a read-only or full file system),
// where no save can write either. Else why it cannot be used: 1921 a link,
// 5 a folder or a lock file that may not be written, 50 another special file.
std::uint32_t openLockFile(const SPrivateFile& place, const std::string& lockName, Fd& file);

// Takes the open lock file `file` for that open (flock), without waiting: 0,
// 32 while another open of the file holds it, else the error.
std::uint32_t tryLockFile(int file);

// What stands at the name of another library's lock file.
struct SLockFileState {
    enum class EState {
        // Nothing there (a lock file no process held was there, and is gone).
        Free,
        // A lock file a running process holds.
        Held,
        // Something a taker can neither hold nor remove, which it would wait
        // on without end: `problem` says why (1921 a link, 5 a folder or a
        // file it may not write or remove, 50 any other special file).
        Blocked,
    };
    EState state = EState::Free;
    std::uint32_t problem = 0;
    // Held: the first line of its text (at most 64 bytes), where a taker
    // writes its process id, and the time since it was last written (when
    // it was taken), whichever way the clocks differ.
    std::string firstLine;
    std::chrono::milliseconds age{0};
};

// Looks at the lock file `lockName` in the folder that `place` reached (also
// while its road is closed), never through a link and without waiting. Every
// taker holds its lock file for as long as it holds the lock, so one that no
// process holds was left by a taker that ended: it is removed, while this
// look holds it and only while the name names it, and the name looked at
// again. A place that reached no file has no lock: Free.
SLockFileState clearLockFile(const SPrivateFile& place, const std::string& lockName);

} // namespace quarvel::platform

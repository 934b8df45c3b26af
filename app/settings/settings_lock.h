#pragma once
// The lock a save of the settings takes beside the file: QSettings takes a
// QLockFile at the file's name with ".lock" at every step that writes, and
// waits for it without end. What stands there is looked at before each such
// step, here and nowhere else, so that no step waits on what it must not
// wait on.

#include "platform/private_file.h"

#include <QString>

#include <chrono>
#include <cstdint>
#include <string>

namespace quarvel::settings {

// Why a step of a store of `place` that writes cannot take the save's lock
// without waiting on something that may never go: 0 when it can (nothing is
// there, or once a lock file no process holds is taken over, at once and as
// QLockFile takes over a stale one), else the reason (1921 a link, 5 a folder
// or a file that cannot be taken over, 50 another special file). A lock a
// running process holds is waited for, when `wait`, until it goes or is as
// old as QLockFile lets a lock be (its stale time, 30 s): 32 then, and at
// once without `wait`.
std::uint32_t lockProblem(const platform::SPrivateFile& place, bool wait);

// The name of the lock of `place`, as the user knows it.
QString shownLockName(const platform::SPrivateFile& place);

// The process id that the first line of a lock's text names, read as
// QLockFile reads it (digits, blanks around them); 0 when it names none.
qint64 lockHolder(const std::string& firstLine);

// A lock a running process holds, which a save waits for.
struct SHeldLock {
    QString lock;       // as the user knows it
    qint64 holder = 0;  // the process id its text names; 0 when it names none
};

// What the thread of a save does while the save waits for a held lock.
class LockWaiter {
public:
    virtual ~LockWaiter() = default;
    // Lets `pause` pass while the save waits for `held`.
    virtual void pauseWhileHeld(const SHeldLock& held, std::chrono::milliseconds pause) = 0;
    // The save waits no longer, whether it took the lock or not.
    virtual void waitEnded() = 0;
};

// The waiter of the waits from now on; with none (nullptr) a wait sleeps.
void setLockWaiter(LockWaiter* waiter);
// The waits no longer go to `waiter`, when they went to it.
void dropLockWaiter(LockWaiter* waiter);

} // namespace quarvel::settings

#pragma once
// The lock a save of the settings takes beside the file: QSettings takes a
// QLockFile at the file's name with ".lock" at every step that writes, and
// waits for it without end. What stands there is looked at before each such
// step, so that no step waits on what it must not wait on.

#include "platform/private_file.h"

#include <QString>

#include <cstdint>
#include <functional>

namespace quarvel::settings {

// Why a step of a store of `place` that writes cannot take the save's lock
// without waiting on something that may never go: 0 when it can (nothing is
// there, or a lock file no process holds, which QLockFile takes over, at once
// when its process has ended and otherwise once it is stale), else the
// reason (1921 a link, 5 a folder or a file that cannot be taken over, 50
// another special file). A lock a running process holds is waited for, when
// `wait`, until it goes or is as old as QLockFile lets a lock be (its stale
// time, 30 s): 32 then, and at once without `wait`.
std::uint32_t lockProblem(const platform::SPrivateFile& place, bool wait);

// The name of the lock of `place`, as the user knows it.
QString shownLockName(const platform::SPrivateFile& place);

// Test seam: called on the waiting thread each time a lock a running process
// holds is met while waiting for it; none by default.
void setWhileLockHeld(std::function<void()> observer);

} // namespace quarvel::settings

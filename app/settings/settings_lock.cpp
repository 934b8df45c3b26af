#include "app/settings/settings_lock.h"

#include "app/settings/settings_place.h"
#include "foundation/sync/sync.h"
#include "platform/errors.h"
#include "platform/private_file_lock.h"

#include <QFile>
#include <QLockFile>

#include <algorithm>
#include <thread>
#include <utility>

namespace quarvel::settings {

namespace {

using std::chrono::milliseconds;
using EState = platform::SLockFileState::EState;

const char* const lockSuffix = ".lock";
// How long a lock file must stay unheld before it is taken over: far longer
// than a holder takes between the two steps of letting it go, short enough
// for a save not to be felt waiting.
constexpr milliseconds takeOverAfter(300);
// The name through which QLockFile takes over a stale lock.
const char* const takeOverSuffix = ".rmlock";

// How long QLockFile lets a lock be held before it counts as stale.
milliseconds staleTime()
{
    static const milliseconds stale(QLockFile(QString()).staleLockTime());
    return stale;
}

sync::internal::SafeData<LockWaiter*>& theWaiter()
{
    static sync::internal::SafeData<LockWaiter*> waiter;
    return waiter;
}

std::string lockNameOf(const platform::SPrivateFile& place)
{
    const std::size_t slash = place.path.rfind('/');
    return (slash == std::string::npos ? place.path : place.path.substr(slash + 1)) + lockSuffix;
}

// Tells the waiter that waited, if one did, when the wait ends.
class WaitEnd {
public:
    ~WaitEnd()
    {
        if (m_waiter)
            m_waiter->waitEnded();
    }
    void pause(const SHeldLock& held, milliseconds pause)
    {
        m_waiter = theWaiter().get();
        if (m_waiter)
            m_waiter->pauseWhileHeld(held, pause);
        else
            std::this_thread::sleep_for(pause);
    }

private:
    LockWaiter* m_waiter = nullptr;
};

} // namespace

std::uint32_t lockProblem(const platform::SPrivateFile& place, bool wait)
{
    const std::string name = lockNameOf(place);
    // However often a lock file is made again and taken over, or another
    // taker comes first, the look ends once a lock could have gone stale.
    const auto end = std::chrono::steady_clock::now() + staleTime();
    milliseconds pause(10);
    // The unheld file seen, and since when.
    platform::SLockFileState unheld;
    std::chrono::steady_clock::time_point unheldSince;
    WaitEnd waitEnd;
    for (;;) {
        const platform::SLockFileState lock = platform::lockFileState(place, name, takeOverSuffix);
        const auto now = std::chrono::steady_clock::now();
        const bool late = now >= end;
        if (lock.state == EState::Unheld && !late) {
            // A holder lets go of its lock file first and removes it after
            // (a taker makes it first and holds it after): a file no longer
            // held is taken over once that same file has stayed so for a
            // while, so that its holder never removes the lock taken next
            // (unless it stops for longer between the two steps).
            if (lock.name != unheld.name || lock.device != unheld.device || lock.inode != unheld.inode) {
                unheld = lock;
                unheldSince = now;
            }
            if (now - unheldSince < takeOverAfter) {
                std::this_thread::sleep_for(milliseconds(50));
                continue;
            }
            if (platform::takeOverLockFile(place, lock, takeOverSuffix)) {
                unheld = {};
                continue;
            }
        }
        if (lock.state == EState::Free || lock.state == EState::Blocked)
            return lock.problem;
        if (!wait || late || lock.age >= staleTime())
            return platform::ErrorSharingViolation;
        // A save holds it for a moment; the waits grow, as QLockFile's do.
        waitEnd.pause({shownLockName(place), lockHolder(lock.firstLine)}, std::min(pause, staleTime() - lock.age));
        pause = std::min(pause * 2, milliseconds(500));
    }
}

qint64 lockHolder(const std::string& firstLine)
{
    bool ok = false;
    const qint64 pid = QByteArray::fromStdString(firstLine).trimmed().toLongLong(&ok);
    return ok && pid > 0 ? pid : 0;
}

QString shownLockName(const platform::SPrivateFile& place)
{
    return shownName(QFile::decodeName(QByteArray::fromStdString(place.path)) + QLatin1String(lockSuffix));
}

void setLockWaiter(LockWaiter* waiter)
{
    theWaiter().set(waiter);
}

void dropLockWaiter(LockWaiter* waiter)
{
    sync::internal::SafeData<LockWaiter*>& current = theWaiter();
    sync::ScopedLock guard(&current);
    if (current.value() == waiter)
        current.value() = nullptr;
}

} // namespace quarvel::settings

#include "app/settings/settings_lock.h"

#include "app/settings/settings_place.h"
#include "foundation/sync/sync.h"
#include "platform/errors.h"
#include "platform/private_file_lock.h"

#include <QFile>
#include <QLockFile>

#include <algorithm>
#include <atomic>
#include <thread>
#include <utility>

namespace quarvel::settings {

namespace {

using std::chrono::milliseconds;
using EState = platform::SLockFileState::EState;

const char* const qtLockSuffix = ".lock";
const char* const ownLockSuffix = ".save-lock";

// How long QLockFile lets a lock be held before it counts as stale.
milliseconds staleTime()
{
    static const milliseconds stale(QLockFile(QString()).staleLockTime());
    return stale;
}

// How long a step waits at most: the stale time, or a test's.
std::atomic<milliseconds::rep> waitLimitForTests{0};

milliseconds waitLimit()
{
    const milliseconds::rep limit = waitLimitForTests;
    return limit > 0 ? milliseconds(limit) : staleTime();
}

sync::internal::SafeData<LockWaiter*>& theWaiter()
{
    static sync::internal::SafeData<LockWaiter*> waiter;
    return waiter;
}

using Observer = std::function<void(ELockMoment, SettingsLock::EWait)>;

sync::internal::SafeData<Observer>& theObserver()
{
    static sync::internal::SafeData<Observer> observer;
    return observer;
}

void observe(ELockMoment moment, SettingsLock::EWait wait)
{
    if (const Observer observer = theObserver().get())
        observer(moment, wait);
}

std::string nameBeside(const platform::SPrivateFile& place, const char* suffix)
{
    const std::size_t slash = place.path.rfind('/');
    return (slash == std::string::npos ? place.path : place.path.substr(slash + 1)) + suffix;
}

QString shownNameBeside(const platform::SPrivateFile& place, const char* suffix)
{
    return shownName(QFile::decodeName(QByteArray::fromStdString(place.path)) + QLatin1String(suffix));
}

// Whether one of this thread's steps holds the lock while it waits (for
// another program's lock): its waiter lets other events run meanwhile, and a
// store may be made in one.
thread_local bool heldInWait = false;

// Whether a wait for another process of the program ran out: its holder has
// stopped, and every later step would wait as long again. Until the lock is
// taken once more, a step takes it only where it is free.
std::atomic<bool> heldPastTheLimit{false};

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

SettingsLock::SettingsLock(const platform::SPrivateFile& place, EWait wait) : m_wait(wait)
{
    observe(ELockMoment::Taking, m_wait);
    take(place, wait);
    observe(m_problem == platform::ErrorSuccess ? ELockMoment::Taken : ELockMoment::Refused, m_wait);
}

void SettingsLock::take(const platform::SPrivateFile& place, EWait wait)
{
    const std::string own = nameBeside(place, ownLockSuffix);
    const QString ownShown = shownNameBeside(place, ownLockSuffix);
    const bool outer = heldInWait;
    // A step that a wait of this thread lets run holds what that wait holds.
    if (outer) {
        m_held = true;
    } else if ((m_problem = platform::openLockFile(place, own, m_file)) != platform::ErrorSuccess) {
        m_lock = ownShown;
        m_lockUnusable = true;
        return;
    } else if (!m_file.valid()) {
        // No lock file where the folder takes no new file, where no save can
        // write either: Qt's lock is looked at all the same.
        m_held = true;
    }
    const std::string qt = nameBeside(place, qtLockSuffix);
    const auto end = std::chrono::steady_clock::now() + waitLimit();
    // Another process of the program holds the lock for the moment of a
    // step, and is looked for often; another program's lock is looked at
    // less and less often, as QLockFile does.
    constexpr milliseconds ownPause(5);
    milliseconds qtPause(10);
    WaitEnd waitEnd;
    for (;;) {
        SHeldLock waitingFor{ownShown, true, 0, wait == EWait::ForTheProgram};
        std::uint32_t problem = platform::ErrorSuccess;
        if (!m_held && (problem = platform::tryLockFile(m_file.get())) == platform::ErrorSuccess) {
            m_held = true;
            heldPastTheLimit = false;
        }
        if (m_held) {
            const platform::SLockFileState qtLock = platform::clearLockFile(place, qt);
            if (qtLock.state == EState::Free)
                return;
            // Only another program can hold Qt's lock now: a save waits for
            // it, as Qt does, but not for one held that long already, which
            // Qt takes for one its holder forgot.
            const bool waitsForIt = qtLock.state == EState::Held && wait == EWait::ForAny && qtLock.age < staleTime();
            problem = qtLock.state == EState::Held ? platform::ErrorSharingViolation : qtLock.problem;
            waitingFor = {shownNameBeside(place, qtLockSuffix), false, lockHolder(qtLock.firstLine), false};
            if (!waitsForIt) {
                m_problem = problem;
                m_lock = waitingFor.lock;
                return;
            }
        }
        const auto now = std::chrono::steady_clock::now();
        const bool late = now >= end;
        if (late && waitingFor.byThisProgram)
            heldPastTheLimit = true;
        if (problem != platform::ErrorSharingViolation || wait == EWait::None || late
            || (waitingFor.byThisProgram && heldPastTheLimit)) {
            m_problem = problem;
            m_lock = waitingFor.lock;
            m_held = false;
            m_file.reset();
            return;
        }
        milliseconds pause = ownPause;
        if (!waitingFor.byThisProgram) {
            pause = qtPause;
            qtPause = std::min(qtPause * 2, milliseconds(100));
        }
        heldInWait = m_held;
        waitEnd.pause(waitingFor, std::min(pause, std::chrono::duration_cast<milliseconds>(end - now)));
        heldInWait = outer;
    }
}

SettingsLock::~SettingsLock()
{
    if (m_held)
        observe(ELockMoment::LettingGo, m_wait);
}

qint64 lockHolder(const std::string& firstLine)
{
    bool ok = false;
    const qint64 pid = QByteArray::fromStdString(firstLine).trimmed().toLongLong(&ok);
    return ok && pid > 0 ? pid : 0;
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

void setWaitLimit(std::chrono::milliseconds limit)
{
    waitLimitForTests = limit.count();
}

void setLockObserver(std::function<void(ELockMoment, SettingsLock::EWait)> observer)
{
    theObserver().set(std::move(observer));
}

} // namespace quarvel::settings

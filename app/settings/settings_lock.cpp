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

const char* const qtLockSuffix = ".lock";
const char* const ownLockSuffix = ".save-lock";
// The bytes of the program's lock file: the turn, which a save holds while it
// waits, and the lock itself.
constexpr int turnByte = 0;
constexpr int holdByte = 1;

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

sync::internal::SafeData<std::function<void(ELockMoment)>>& theObserver()
{
    static sync::internal::SafeData<std::function<void(ELockMoment)>> observer;
    return observer;
}

void observe(ELockMoment moment)
{
    if (const std::function<void(ELockMoment)> observer = theObserver().get())
        observer(moment);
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

SettingsLock::SettingsLock(const platform::SPrivateFile& place, bool wait)
{
    observe(ELockMoment::Taking);
    take(place, wait);
    observe(m_problem == platform::ErrorSuccess ? ELockMoment::Taken : ELockMoment::Refused);
}

void SettingsLock::take(const platform::SPrivateFile& place, bool wait)
{
    const std::string own = nameBeside(place, ownLockSuffix);
    if ((m_problem = platform::openLockFile(place, own, m_file)) != platform::ErrorSuccess) {
        m_lock = shownNameBeside(place, ownLockSuffix);
        return;
    }
    const std::string qt = nameBeside(place, qtLockSuffix);
    const auto end = std::chrono::steady_clock::now() + staleTime();
    // Another process of the program holds the lock for the moment of a
    // step, and is looked for often; another program's lock is looked at
    // less and less often, as QLockFile does.
    constexpr milliseconds ownPause(5);
    milliseconds qtPause(10);
    // Without a lock file of the program's, where no save can write, Qt's
    // lock is looked at all the same.
    bool turn = !m_file.valid();
    bool held = !m_file.valid();
    WaitEnd waitEnd;
    for (;;) {
        SHeldLock waitingFor{shownNameBeside(place, ownLockSuffix), true, 0};
        std::uint32_t problem = platform::ErrorSuccess;
        if (!turn && (problem = platform::tryLockByte(m_file.get(), turnByte)) == platform::ErrorSuccess)
            turn = true;
        if (turn && !held && (problem = platform::tryLockByte(m_file.get(), holdByte)) == platform::ErrorSuccess)
            held = true;
        if (held) {
            const platform::SLockFileState qtLock = platform::clearLockFile(place, qt);
            if (qtLock.state == EState::Free) {
                // Its turn ends with the wait: the next waiter's begins.
                if (m_file.valid())
                    platform::unlockByte(m_file.get(), turnByte);
                return;
            }
            problem = qtLock.state == EState::Held ? platform::ErrorSharingViolation : qtLock.problem;
            waitingFor = {shownNameBeside(place, qtLockSuffix), false, lockHolder(qtLock.firstLine)};
            // As Qt takes a lock held that long for one its holder forgot.
            if (qtLock.state == EState::Held && qtLock.age >= staleTime())
                wait = false;
        }
        const auto now = std::chrono::steady_clock::now();
        if (problem != platform::ErrorSharingViolation || !wait || now >= end) {
            m_problem = problem;
            m_lock = waitingFor.lock;
            m_file.reset();
            return;
        }
        milliseconds pause = ownPause;
        if (!waitingFor.byThisProgram) {
            pause = qtPause;
            qtPause = std::min(qtPause * 2, milliseconds(100));
        }
        waitEnd.pause(waitingFor, std::min(pause, std::chrono::duration_cast<milliseconds>(end - now)));
    }
}

SettingsLock::~SettingsLock()
{
    if (m_problem == platform::ErrorSuccess)
        observe(ELockMoment::LettingGo);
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

void setLockObserver(std::function<void(ELockMoment)> observer)
{
    theObserver().set(std::move(observer));
}

} // namespace quarvel::settings

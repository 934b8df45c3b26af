#include "app/settings/settings_lock.h"

#include "app/settings/settings_place.h"
#include "foundation/sync/sync.h"
#include "platform/errors.h"
#include "platform/private_file_lock.h"

#include <QFile>
#include <QLockFile>

#include <algorithm>
#include <chrono>
#include <thread>

namespace quarvel::settings {

namespace {

using std::chrono::milliseconds;

const char* const lockSuffix = ".lock";
// The name through which QLockFile takes over a stale lock.
const char* const takeOverSuffix = ".rmlock";

// How long QLockFile lets a lock be held before it counts as stale.
milliseconds staleTime()
{
    static const milliseconds stale(QLockFile(QString()).staleLockTime());
    return stale;
}

sync::internal::SafeData<std::function<void()>>& whileHeld()
{
    static sync::internal::SafeData<std::function<void()>> seam;
    return seam;
}

std::string lockNameOf(const platform::SPrivateFile& place)
{
    const std::size_t slash = place.path.rfind('/');
    return (slash == std::string::npos ? place.path : place.path.substr(slash + 1)) + lockSuffix;
}

} // namespace

std::uint32_t lockProblem(const platform::SPrivateFile& place, bool wait)
{
    using EState = platform::SLockFileState::EState;
    const std::string name = lockNameOf(place);
    milliseconds pause(10);
    for (;;) {
        const platform::SLockFileState lock = platform::lockFileState(place, name, takeOverSuffix);
        if (lock.state != EState::Held)
            return lock.problem;
        if (!wait || lock.age >= staleTime())
            return platform::ErrorSharingViolation;
        if (const std::function<void()> observer = whileHeld().get())
            observer();
        // A save holds it for a moment; the waits grow, as QLockFile's do.
        std::this_thread::sleep_for(std::min(pause, staleTime() - lock.age));
        pause = std::min(pause * 2, milliseconds(500));
    }
}

QString shownLockName(const platform::SPrivateFile& place)
{
    return shownName(QFile::decodeName(QByteArray::fromStdString(place.path)) + QLatin1String(lockSuffix));
}

void setWhileLockHeld(std::function<void()> observer)
{
    whileHeld().set(observer);
}

} // namespace quarvel::settings

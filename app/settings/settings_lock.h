#pragma once
// The settings' lock. Every step in which QSettings reads or writes the
// settings file (a store's first read, which also writes what a failed save
// left; Qt's update after a change; a store's end; a save) takes place while
// its process holds the program's own lock: a file beside the settings file
// (its name with ".save-lock", made once and never removed), held with flock.
// The program's processes exclude each other by it, whatever becomes of any
// of them, as the kernel lets go of what a process held when it ends.
// QSettings takes a lock of Qt's at every step that writes (the file's name
// with ".lock", waited for without end), which under the program's own only
// another program can hold: what stands at its name is looked at first
// (platform/private_file_lock.h), so that no step waits on what may never go.
// Stores of the settings are used on one thread at a time.

#include "platform/fd.h"
#include "platform/private_file.h"

#include <QString>

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>

namespace quarvel::settings {

// A lock a step waits for.
struct SHeldLock {
    QString lock; // the lock file, as the user knows it
    // Another process of this program saves the settings; else another
    // program holds Qt's lock.
    bool byThisProgram = false;
    qint64 holder = 0; // Qt's lock: the process id its text names; 0 when none
    // The step is a store's first read (else a save).
    bool reading = false;
};

// What the thread of a step does while the step waits for a held lock.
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

// The settings' lock for one step of a store of `place`, held from its making
// to its end.
class SettingsLock {
public:
    // How long a step waits: not at all (a store's end, Qt's update); while
    // another process of the program holds the lock, but not for another
    // program's hold of Qt's lock (a store's first read); or for either (a
    // save). No wait lasts longer than Qt lets a lock
    // be held (its stale time, 30 s), nor waits for a lock of Qt's already
    // held that long; and once a wait for another process of the program has
    // run out, no step waits for it again until the lock is taken once.
    enum class EWait { None, ForTheProgram, ForAny };

    // Takes it. A lock file of Qt's that no process holds goes at once. A
    // step that a wait of this thread lets run (its waiter lets events run)
    // holds the lock where that wait holds it.
    SettingsLock(const platform::SPrivateFile& place, EWait wait);
    ~SettingsLock();
    SettingsLock(const SettingsLock&) = delete;
    SettingsLock& operator=(const SettingsLock&) = delete;

    // 0 when held; else why not: 32 while another holds it, 1921 a link,
    // 5 a folder or a lock file that may not be written or removed, 50
    // another special file at the name of either lock, or the error of
    // making the program's.
    std::uint32_t problem() const { return m_problem; }
    // Whether no other process of the program writes the file meanwhile,
    // also where Qt's lock is in the way: the program's lock is held, or no
    // process can take it (something else stands at its name, or the folder
    // takes no new file).
    bool othersKeptOut() const { return m_held || m_lockUnusable; }
    // The lock file that could not be taken, as the user knows it.
    const QString& lockName() const { return m_lock; }

private:
    void take(const platform::SPrivateFile& place, EWait wait);

    // The program's lock file, whose open holds the lock; none where the
    // folder takes no new file, where no save can write either.
    const EWait m_wait;
    platform::Fd m_file;
    bool m_held = false;
    bool m_lockUnusable = false;
    std::uint32_t m_problem = 0;
    QString m_lock;
};

// The process id that the first line of a lock's text names, read as
// QLockFile reads it (digits, blanks around them); 0 when it names none.
qint64 lockHolder(const std::string& firstLine);

// Test seam: how long a step waits at most, in place of Qt's stale time (0:
// that time).
void setWaitLimit(std::chrono::milliseconds limit);

// Test seam: called at each moment of a step's lock, on the thread of the
// step, with how long the step may wait; none by default.
enum class ELockMoment { Taking, Taken, Refused, LettingGo };
void setLockObserver(std::function<void(ELockMoment, SettingsLock::EWait)> observer);

} // namespace quarvel::settings

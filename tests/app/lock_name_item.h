#pragma once
// Something at the name of the lock that a save of the settings takes beside
// the settings file (its name with ".lock"), and a rescue that takes it away
// should a save still wait on it after a bound: a test of such a save ends
// whatever the save does, and says that it waited.

#include "support/special_files.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QLockFile>
#include <QString>

#include <chrono>
#include <condition_variable>
#include <fcntl.h>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace testsupport {

// Makes `path` look last written two minutes ago, longer than a lock may be
// held (Qt's stale time, 30 s).
inline void lastWrittenTwoMinutesAgo(const std::string& path)
{
    const timespec twoMinutesAgo[2] = {{::time(nullptr) - 120, 0}, {::time(nullptr) - 120, 0}};
    EXPECT_EQ(::utimensat(AT_FDCWD, path.c_str(), twoMinutesAgo, 0), 0) << path;
}

enum class ELockItem {
    LinkToNothing,
    LinkToAFile,
    Folder,
    Fifo,
    Socket,
    // A lock that this process holds, as a save of another program holds
    // its own, taken longer ago than a lock may be held.
    HeldLongerThanALockLasts,
    // The lock file of a save whose process has ended: no process has that id.
    LeftByAnEndedProcess,
};

class LockNameItem {
public:
    LockNameItem(const QString& lock, ELockItem kind) : m_path(QFile::encodeName(lock).toStdString())
    {
        switch (kind) {
        case ELockItem::LinkToNothing:
            EXPECT_EQ(::symlink("nowhere", m_path.c_str()), 0);
            break;
        case ELockItem::LinkToAFile: {
            const std::string target = m_path + "-target";
            const int fd = ::open(target.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
            EXPECT_GE(fd, 0);
            ::close(fd);
            EXPECT_EQ(::symlink(target.c_str(), m_path.c_str()), 0);
            m_extra = target;
            break;
        }
        case ELockItem::Folder:
            EXPECT_EQ(::mkdir(m_path.c_str(), 0700), 0);
            break;
        case ELockItem::Fifo:
            EXPECT_EQ(::mkfifo(m_path.c_str(), 0600), 0);
            break;
        case ELockItem::Socket:
            m_socket = std::make_unique<BoundSocket>(m_path);
            break;
        case ELockItem::HeldLongerThanALockLasts: {
            m_held = std::make_unique<QLockFile>(lock);
            EXPECT_TRUE(m_held->tryLock(0));
            lastWrittenTwoMinutesAgo(m_path);
            break;
        }
        case ELockItem::LeftByAnEndedProcess: {
            // Above any process id the kernel gives (pid_max is at most 2^22).
            QFile file(lock);
            EXPECT_TRUE(file.open(QIODevice::WriteOnly));
            file.write("2147483647\nbrevinor\n\n");
            break;
        }
        }
        m_before = identity();
    }
    ~LockNameItem()
    {
        takeAway();
        if (!m_extra.empty())
            ::unlink(m_extra.c_str());
    }
    LockNameItem(const LockNameItem&) = delete;
    LockNameItem& operator=(const LockNameItem&) = delete;

    // Takes it away, so that a save that waits on it goes on: a FIFO first
    // lets go the reader that waits for a writer.
    void takeAway()
    {
        const int writer = ::open(m_path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC | O_NOFOLLOW);
        if (m_held)
            m_held->unlock();
        m_socket.reset();
        if (::unlink(m_path.c_str()) != 0)
            ::rmdir(m_path.c_str());
        if (writer >= 0)
            ::close(writer);
    }

    // What is at the name now: its type, file and, for a link, target.
    std::string identity() const
    {
        struct stat info{};
        if (::lstat(m_path.c_str(), &info) != 0)
            return "nothing";
        char target[256] = {};
        if (S_ISLNK(info.st_mode))
            (void)!::readlink(m_path.c_str(), target, sizeof target - 1);
        return std::to_string(info.st_mode & S_IFMT) + " " + std::to_string(info.st_ino) + " " + target;
    }
    const std::string& before() const { return m_before; }

private:
    std::string m_path;
    std::string m_extra;
    std::string m_before;
    std::unique_ptr<BoundSocket> m_socket;
    std::unique_ptr<QLockFile> m_held;
};

// Takes the item away with `takeAway` when the step it watches (from its
// making to `ended`) has not ended within a bound far beyond any save's: a
// save that waits on the item then goes on, and the test can tell.
class Rescue {
public:
    explicit Rescue(std::function<void()> takeAway)
        : m_thread([this, takeAway = std::move(takeAway)] {
              std::unique_lock<std::mutex> lock(m_mutex);
              if (m_ended.wait_for(lock, std::chrono::seconds(15), [this] { return m_done; }))
                  return;
              m_fired = true;
              lock.unlock();
              takeAway();
          })
    {
    }
    ~Rescue() { ended(); }
    Rescue(const Rescue&) = delete;
    Rescue& operator=(const Rescue&) = delete;

    // Whether the item had to be taken away for the step to end.
    bool ended()
    {
        {
            const std::lock_guard<std::mutex> lock(m_mutex);
            m_done = true;
        }
        m_ended.notify_all();
        if (m_thread.joinable())
            m_thread.join();
        return m_fired;
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_ended;
    bool m_done = false;
    bool m_fired = false;
    std::thread m_thread;
};

} // namespace testsupport

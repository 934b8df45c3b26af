#pragma once
// The settings' lock as another program's save holds it: a process of its own
// makes the lock file (never over one that is there), holds it with flock and
// writes in it what QLockFile writes (its process id, its program's name, the
// host's name); it lets go as QLockFile does (the descriptor closed, then the
// file removed, `stall` seconds later) when the test says so, or after a time
// of its own.

#include <gtest/gtest.h>

#include <QProcess>
#include <QString>
#include <QStringList>

class OtherProcessLock {
public:
    // `seconds` 0: held until letGo() or closeLockFile().
    explicit OtherProcessLock(const QString& lock, double seconds = 0, double stall = 0)
    {
        const char* const script = "set -eC\n"
                                   "exec 9>\"$1\"\n"
                                   "flock -n 9\n"
                                   "printf '%s\\n%s\\n%s\\n' \"$$\" \"$(basename \"$(readlink /proc/$$/exe)\")\" "
                                   "\"$(uname -n)\" >&9\n"
                                   "echo held\n"
                                   "if [ \"$2\" = 0 ]; then read -r line || true; else sleep \"$2\"; fi\n"
                                   "exec 9>&-\n"
                                   "echo closed\n"
                                   "sleep \"$3\"\n"
                                   "rm -f \"$1\"\n";
        m_process.start(QStringLiteral("/bin/sh"),
                        {QStringLiteral("-c"), QString::fromLatin1(script), QStringLiteral("sh"), lock,
                         QString::number(seconds), QString::number(stall)});
        EXPECT_TRUE(m_process.waitForReadyRead(10000)) << m_process.readAllStandardError().toStdString();
        EXPECT_EQ(m_process.readLine().trimmed(), QByteArray("held"));
    }
    ~OtherProcessLock() { letGo(); }
    OtherProcessLock(const OtherProcessLock&) = delete;
    OtherProcessLock& operator=(const OtherProcessLock&) = delete;

    qint64 pid() const { return m_process.processId(); }

    // Lets go of the lock file now (its descriptor closed), which is removed
    // `stall` seconds later.
    void closeLockFile()
    {
        m_process.write("\n");
        m_process.waitForBytesWritten(10000);
        while (!m_process.canReadLine() && m_process.waitForReadyRead(10000)) {
        }
        EXPECT_EQ(m_process.readLine().trimmed(), QByteArray("closed"));
    }

    // Lets go now, or waits for the time it holds it to end.
    void letGo()
    {
        if (m_process.state() == QProcess::NotRunning)
            return;
        m_process.write("\n");
        m_process.closeWriteChannel();
        EXPECT_TRUE(m_process.waitForFinished(30000));
        EXPECT_EQ(m_process.exitCode(), 0) << m_process.readAllStandardError().toStdString();
    }

private:
    QProcess m_process;
};

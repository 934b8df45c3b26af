#pragma once
// Another process of the program that saves the settings this test's
// environment names (tests/tools/settings_saver.cpp), driven line by line;
// stopped and continued by signals. It ends with its input, continued first
// if it is stopped.

#include <gtest/gtest.h>

#include <QByteArray>
#include <QProcess>
#include <QString>

#include <csignal>
#include <sys/types.h>
#include <sys/wait.h>

class SettingsSaverProcess {
public:
    SettingsSaverProcess()
    {
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process.start(QStringLiteral(BREVINOR_TEST_SETTINGS_SAVER), QStringList());
        EXPECT_TRUE(m_process.waitForStarted(10000)) << m_process.errorString().toStdString();
    }
    ~SettingsSaverProcess()
    {
        goOn();
        m_process.closeWriteChannel();
        EXPECT_TRUE(m_process.waitForFinished(30000));
        EXPECT_EQ(m_process.exitCode(), 0);
    }
    SettingsSaverProcess(const SettingsSaverProcess&) = delete;
    SettingsSaverProcess& operator=(const SettingsSaverProcess&) = delete;

    qint64 pid() const { return m_process.processId(); }

    void send(const QByteArray& line)
    {
        m_process.write(line + '\n');
        EXPECT_TRUE(m_process.waitForBytesWritten(10000));
    }

    // Its next line, without its end; empty when none came within `ms`.
    QByteArray answer(int ms = 30000)
    {
        while (!m_process.canReadLine()) {
            if (!m_process.waitForReadyRead(ms))
                return {};
        }
        return m_process.readLine().trimmed();
    }

    // Whether it said it stops at moment `moment` and is stopped: it says so
    // first, so a signal to go on sent before would be lost.
    bool stoppedAt(int moment)
    {
        if (answer() != "stopped " + QByteArray::number(moment))
            return false;
        siginfo_t info{};
        return ::waitid(P_PID, static_cast<id_t>(pid()), &info, WSTOPPED | WNOWAIT) == 0
            && info.si_code == CLD_STOPPED;
    }

    void stop() { ::kill(static_cast<pid_t>(pid()), SIGSTOP); }
    // Ends a loop without a count.
    void endLoop() { ::kill(static_cast<pid_t>(pid()), SIGUSR1); }
    void goOn() { ::kill(static_cast<pid_t>(pid()), SIGCONT); }

private:
    QProcess m_process;
};

#pragma once
// A session bus of the test's own (dbus-daemon --session), pointed to by
// DBUS_SESSION_BUS_ADDRESS while the object lives.

#include "support/scoped_environment.h"

#include <QByteArray>
#include <QDir>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>

namespace testsupport {

class PrivateSessionBus {
public:
    // The bus's socket is made in a folder of its own, which goes with the
    // object: the session configuration would put it in /tmp, where a daemon
    // that is killed leaves it.
    PrivateSessionBus()
    {
        if (!m_folder.isValid())
            return;
        m_daemon.start(QStringLiteral("dbus-daemon"),
                       {QStringLiteral("--session"), QStringLiteral("--nofork"), QStringLiteral("--print-address=1"),
                        QStringLiteral("--address=unix:dir=") + m_folder.path()});
        if (!m_daemon.waitForStarted(5000))
            return;
        QByteArray line;
        while (!line.contains('\n') && m_daemon.waitForReadyRead(5000))
            line += m_daemon.readAllStandardOutput();
        m_address = QString::fromUtf8(line).trimmed();
        if (!m_address.isEmpty())
            m_environment.set("DBUS_SESSION_BUS_ADDRESS", m_address.toStdString());
    }

    ~PrivateSessionBus()
    {
        m_daemon.kill();
        m_daemon.waitForFinished(5000);
    }

    PrivateSessionBus(const PrivateSessionBus&) = delete;
    PrivateSessionBus& operator=(const PrivateSessionBus&) = delete;

    bool isRunning() const { return !m_address.isEmpty(); }
    QString address() const { return m_address; }

private:
    QTemporaryDir m_folder{QDir::tempPath() + QStringLiteral("/bus-XXXXXX")}; // goes last, after the daemon
    QProcess m_daemon;
    QString m_address;
    brevinor::test::ScopedEnvironment m_environment;
};

} // namespace testsupport

#pragma once
// A session bus of the test's own (dbus-daemon --session), pointed to by
// DBUS_SESSION_BUS_ADDRESS while the object lives.

#include "support/private_bus_address.h"
#include "support/scoped_environment.h"

#include <QByteArray>
#include <QProcess>
#include <QString>

namespace testsupport {

class PrivateSessionBus {
public:
    // Not at a file in /tmp, as the session configuration has it, which a
    // daemon that is killed leaves behind.
    PrivateSessionBus()
    {
        m_daemon.start(QStringLiteral("dbus-daemon"),
                       {QStringLiteral("--session"), QStringLiteral("--nofork"), QStringLiteral("--print-address=1"),
                        QStringLiteral("--address=") + QString::fromStdString(privateBusAddress())});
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
    QProcess m_daemon;
    QString m_address;
    brevinor::test::ScopedEnvironment m_environment;
};

} // namespace testsupport

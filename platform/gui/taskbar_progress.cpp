#include "platform/gui/taskbar_progress.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QFileInfo>
#include <QGuiApplication>
#include <QVariantMap>
#include <QWindow>

namespace quarvel::platform {

namespace {

const char* const launcherInterface = "com.canonical.Unity.LauncherEntry";

// The session bus as the environment names it. Qt's own session bus is not
// used: without an address libdbus may start a bus daemon of its own, and
// this small signal is not worth a process.
QString sessionBusAddress()
{
    QString address = qEnvironmentVariable("DBUS_SESSION_BUS_ADDRESS");
    if (address.isEmpty()) {
        const QString runtimeDir = qEnvironmentVariable("XDG_RUNTIME_DIR");
        const QString socket = runtimeDir + QStringLiteral("/bus");
        if (!runtimeDir.isEmpty() && QFileInfo(socket).exists())
            address = QStringLiteral("unix:path=") + socket;
    }
    return address;
}

QString connectSessionBus()
{
    const QString address = sessionBusAddress();
    if (address.isEmpty())
        return QString();
    // One connection per address, shared by every button of the process.
    const QString name = QStringLiteral("brevinor-launcher-entry ") + address;
    if (!QDBusConnection::connectToBus(address, name).isConnected()) {
        QDBusConnection::disconnectFromBus(name);
        return QString();
    }
    return name;
}

} // namespace

TaskbarProgress::TaskbarProgress(TaskbarButton* button) : QObject(button), m_button(button) {}

void TaskbarProgress::setVisible(bool visible)
{
    if (visible == m_visible)
        return;
    m_visible = visible;
    publish();
}

void TaskbarProgress::setValue(int value)
{
    if (value < 0 || value > 100 || value == m_value)
        return;
    m_value = value;
    publish();
}

void TaskbarProgress::reset()
{
    setValue(0);
}

void TaskbarProgress::publish()
{
    m_button->sendUpdate(static_cast<double>(m_value) / 100.0, m_visible);
}

TaskbarButton::TaskbarButton(QObject* parent)
    : QObject(parent),
      m_progress(new TaskbarProgress(this)),
      m_objectPath(QStringLiteral("/com/canonical/unity/launcherentry/%1").arg(QCoreApplication::applicationPid()))
{
}

TaskbarButton::~TaskbarButton()
{
    if (m_progress->isVisible())
        sendUpdate(0.0, false);
}

void TaskbarButton::setWindow(QWindow* window)
{
    m_window = window;
}

QWindow* TaskbarButton::window() const
{
    return m_window;
}

QString TaskbarButton::applicationUri()
{
    QString name = QGuiApplication::desktopFileName();
    if (name.isEmpty())
        name = QCoreApplication::applicationName().toLower();
    if (name.endsWith(QStringLiteral(".desktop")))
        name.chop(8);
    return QStringLiteral("application://") + name + QStringLiteral(".desktop");
}

void TaskbarButton::sendUpdate(double progress, bool visible)
{
    if (!m_connectionTried) {
        m_connectionName = connectSessionBus();
        m_connectionTried = true;
    }
    if (m_connectionName.isEmpty())
        return;
    QDBusMessage message =
        QDBusMessage::createSignal(m_objectPath, QString::fromLatin1(launcherInterface), QStringLiteral("Update"));
    QVariantMap properties;
    properties.insert(QStringLiteral("progress"), progress);
    properties.insert(QStringLiteral("progress-visible"), visible);
    message << applicationUri() << properties;
    QDBusConnection(m_connectionName).send(message);
}

} // namespace quarvel::platform

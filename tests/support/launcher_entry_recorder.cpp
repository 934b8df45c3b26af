#include "support/launcher_entry_recorder.h"

#include <QDBusConnection>

namespace testsupport {

LauncherEntryRecorder::LauncherEntryRecorder(const QString& address)
    : m_name(QStringLiteral("launcher-entry-recorder ") + address)
{
    QDBusConnection bus = QDBusConnection::connectToBus(address, m_name);
    // Qt D-Bus names the receiving slot by its signature; it has no other form.
    m_listening = bus.isConnected() &&
                  bus.connect(QString(), QString(), QStringLiteral("com.canonical.Unity.LauncherEntry"),
                              QStringLiteral("Update"), this, SLOT(onUpdate(QString, QVariantMap)));
}

LauncherEntryRecorder::~LauncherEntryRecorder()
{
    QDBusConnection::disconnectFromBus(m_name);
}

void LauncherEntryRecorder::onUpdate(const QString& uri, const QVariantMap& properties)
{
    updates.push_back({uri, properties.value(QStringLiteral("progress"), -1.0).toDouble(),
                       properties.value(QStringLiteral("progress-visible")).toBool()});
}

} // namespace testsupport

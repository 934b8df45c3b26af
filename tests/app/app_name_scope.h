#pragma once
// Sets the application name and version that start-up would set, and puts the
// test executable's own back afterwards.

#include <QCoreApplication>
#include <QString>

class AppNameScope {
public:
    AppNameScope(const QString& name = QStringLiteral("Brevinor"), const QString& version = QStringLiteral("1.2.3.135"))
        : m_name(QCoreApplication::applicationName())
        , m_version(QCoreApplication::applicationVersion())
    {
        QCoreApplication::setApplicationName(name);
        QCoreApplication::setApplicationVersion(version);
    }
    ~AppNameScope()
    {
        QCoreApplication::setApplicationName(m_name);
        QCoreApplication::setApplicationVersion(m_version);
    }
    AppNameScope(const AppNameScope&) = delete;
    AppNameScope& operator=(const AppNameScope&) = delete;

private:
    QString m_name;
    QString m_version;
};

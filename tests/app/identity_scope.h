#pragma once
// Puts the test executable's organisation and application identity back
// when code under test has set the program's own.

#include "app_name_scope.h"

#include <QCoreApplication>
#include <QString>

class IdentityScope {
public:
    IdentityScope()
        : m_organisation(QCoreApplication::organizationName()), m_domain(QCoreApplication::organizationDomain())
    {
    }
    ~IdentityScope()
    {
        QCoreApplication::setOrganizationName(m_organisation);
        QCoreApplication::setOrganizationDomain(m_domain);
    }
    IdentityScope(const IdentityScope&) = delete;
    IdentityScope& operator=(const IdentityScope&) = delete;

private:
    // Keeps the current name and version, to put them back.
    AppNameScope m_name{QCoreApplication::applicationName(), QCoreApplication::applicationVersion()};
    QString m_organisation;
    QString m_domain;
};

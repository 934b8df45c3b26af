#include "app/product_texts.h"

#include "app/app_identity.h"

namespace thisapp {

namespace {

// Every address lives under the organisation's own domain.
const QString organisationDomain = QString::fromLatin1(quarvel::organisationDomainText);

} // namespace

QString productCopyright()
{
    return QStringLiteral("Copyright (c) 2026 %1").arg(organisationDomain);
}

QString productHomePageUrl()
{
    return QStringLiteral("https://brevinor.%1/").arg(organisationDomain);
}

QString productSupportEmail()
{
    return QStringLiteral("support@%1").arg(organisationDomain);
}

QString productDonateUrl()
{
    return QStringLiteral("https://brevinor.%1/donate").arg(organisationDomain);
}

QUrl supportMailUrl(const QString& subject)
{
    // The subject is joined in unescaped; tolerant parsing accepts its blanks and encodes them as
    // %20.
    return QUrl(QStringLiteral("mailto:") + productSupportEmail() + QStringLiteral("?subject=") + subject,
                QUrl::TolerantMode);
}

} // namespace thisapp

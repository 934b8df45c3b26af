#include "app/base/base_app.h"

#include "app/app_identity.h"
#include "foundation/log/logger_sender.h"
#include "foundation/log/logger_file_path.h"
#include "i18n/str_bundle_mgr.h"

#include <QCoreApplication>

#include <sstream>

namespace quarvel {

namespace {

using logger::internal::LogSender;

} // namespace

CBaseApp::CBaseApp()
{
    {
        sync::ScopedLock guard(&currentLocale);
        currentLocale.value() = getDefaultLocale();
    }
    // Nothing is logged until the main window applies the stored level.
    LogSender<char>::instance();
    LogSender<char>::setMaxLevel(logger::Off);
}

CBaseApp::~CBaseApp()
{
    LogSender<char>::setMaxLevel(logger::Off);
    // Clearing destroys the file appender, which ends its writer thread.
    LogSender<char>::instance()->appenders.clear();
    LogSender<char>::releaseInstance();
}

CBaseApp::Locale CBaseApp::getLocale()
{
    return currentLocale.get();
}

bool CBaseApp::afterReadSetting(const char* /*key*/, QVariant /*value*/, QVariant& /*out*/)
{
    return false;
}

bool CBaseApp::beforeWriteSetting(const char* /*key*/, QVariant /*value*/, QVariant& /*out*/)
{
    return false;
}

QString CBaseApp::productName()
{
    return QString::fromStdString(productNameById(productId()));
}

QString CBaseApp::applicationTitle()
{
    const QString name = productName();
    if (name.isEmpty())
        return {};
    return name + QStringLiteral(" v") + versionString();
}

QString CBaseApp::versionString()
{
    std::uint32_t major = 0, minor = 0, build = 0, revision = 0;
    productVersion(major, minor, build, revision);
    std::ostringstream text;
    text << major << '.' << minor << '.' << build << '.' << revision;
    return QString::fromStdString(text.str());
}

void CBaseApp::applyApplicationIdentity()
{
    QCoreApplication::setOrganizationDomain(organisationDomain());
    QCoreApplication::setOrganizationName(organisationName());
    QCoreApplication::setApplicationName(productName());
    QCoreApplication::setApplicationVersion(versionString());
}

QString CBaseApp::organisationName()
{
    return QString::fromUtf8(organisationNameText);
}

QString CBaseApp::organisationDomain()
{
    return QString::fromUtf8(organisationDomainText);
}

QString CBaseApp::logFilePath()
{
    // The catalogue holds this program's row only, so a product with a data
    // folder is this program, whose log path the logger knows.
    if (applicationDataDir(productId(), false).empty())
        return {};
    return QString::fromStdString(logger::logFilePath(organisationNameText));
}

i18n::internal::StrBundleTrMgr* CBaseApp::bundleManager()
{
    return i18n::internal::strBundleManager();
}

} // namespace quarvel

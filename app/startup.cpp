/*
 * Gives Qt the program's identity, chooses and loads the interface language, and decodes the
 * arguments. loadStartupLanguage takes the stored choice from startupLocale and hands its language
 * and country codes to the string bundle.
 */
#include "app/startup.h"

#include "app/base/base_app.h"
#include "app/settings/app_settings.h"
#include "app/settings/stored_values.h"
#include "foundation/errors/error_records.h"
#include "foundation/product/product.h"
#include "i18n/str_bundle_mgr.h"

#include <QCoreApplication>
#include <QFile>

namespace quarvel {

void applyStartupIdentity()
{
    QCoreApplication::setOrganizationName(CBaseApp::organisationName());
    QCoreApplication::setOrganizationDomain(CBaseApp::organisationDomain());
    QCoreApplication::setApplicationName(QString::fromStdString(currentProduct.name));
}

i18n::LocaleRecord startupLocale()
{
    i18n::LocaleRecord locale = i18n::defaultLocale();
    AppSettings settings(currentProductId);
    const std::optional<std::uint32_t> stored = settings::readLocaleId(settings);
    // localeById gets only a number that the table has; with any other stored number the default
    // set above stays.
    if (stored && i18n::isKnownLocaleId(*stored))
        i18n::localeById(locale, static_cast<std::int32_t>(*stored));
    return locale;
}

i18n::LocaleRecord loadStartupLanguage()
{
    i18n::internal::StrBundleTrMgr* bundle = i18n::internal::strBundleManager();
    bundle->setBundleName(currentProduct.name);
    const i18n::LocaleRecord locale = startupLocale();
    // After a failed load the caller gets the default record, so that the result does not name a
    // language whose texts are absent.
    if (!err::isOk(bundle->loadLocale(locale.languageCode, locale.countryCode, true)))
        return i18n::defaultLocale();
    return locale;
}

QStringList programArguments(int argc, const char* const* argv)
{
    QStringList arguments;
    // Starts at 1 to pass over the program name, so an argc of 1 gives an empty list.
    for (int i = 1; i < argc; ++i) {
        if (argv[i])
            arguments << QFile::decodeName(argv[i]);
    }
    return arguments;
}

} // namespace quarvel

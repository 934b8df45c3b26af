/*
 * Switches the interface language and answers which one is in force. A request is completed with a
 * default country, compared with the current locale and matched against the locale table. Only
 * after its texts have loaded does it become current and reach Qt's own texts, the settings and
 * the registered callbacks, in that order. Text queries go to the manager that bundleManager
 * returns. The current locale sits behind a lock that is held for the comparison but not across
 * the whole switch.
 */
#include "app/base/base_app.h"

#include "app/base/qt_translations.h"
#include "app/settings/app_settings.h"
#include "app/settings/stored_values.h"
#include "foundation/errors/error_records.h"
#include "foundation/text/strings.h"
#include "i18n/locale_table.h"
#include "i18n/str_bundle_mgr.h"

#include <array>
#include <utility>

namespace quarvel {

namespace {

// Languages whose default country is not that of their first row in the table.
constexpr std::array<std::pair<const char*, std::uint32_t>, 8> preferredCountries = {{
    {"en", 1033},
    {"el", 1032},
    {"de", 1031},
    {"fr", 1036},
    {"es", 1034},
    {"it", 1040},
    {"pt", 2070},
    {"ru", 1049},
}};

bool sameCodes(const CBaseApp::Locale& row, const std::string& language, const std::string& country)
{
    return util::equalsNoCase(row.languageCode, language) && util::equalsNoCase(row.countryCode, country);
}

} // namespace

CBaseApp::Locale CBaseApp::getDefaultLocale()
{
    return i18n::defaultLocale();
}

bool CBaseApp::fillDefaultCountry(const std::string& language, std::string& country)
{
    util::trim(country);
    if (!country.empty())
        return false;
    // Searched before the table scan, so "pt" gets the country of row 2070 whichever Portuguese
    // row the table lists first. An id without a row falls through to the scan.
    for (const auto& [code, id] : preferredCountries) {
        Locale row;
        if (util::equalsNoCase(language, code) && i18n::localeById(row, static_cast<std::int32_t>(id))) {
            country = row.countryCode;
            return true;
        }
    }
    for (const Locale* row : i18n::localeTable()) {
        if (util::equalsNoCase(row->languageCode, language)) {
            country = row->countryCode;
            return true;
        }
    }
    return false;
}

bool CBaseApp::isCurrentLocale(const std::string& language, const std::string& country)
{
    // fillDefaultCountry writes to its argument, so it works on a copy.
    std::string completed = country;
    fillDefaultCountry(language, completed);
    sync::ScopedLock guard(&currentLocale);
    return sameCodes(currentLocale.value(), language, completed);
}

std::string CBaseApp::getString(const char* context, const char* name)
{
    return bundleManager()->getString(context, name);
}

int CBaseApp::translationCount()
{
    return bundleManager()->translationCount();
}

bool CBaseApp::getTranslation(i18n::internal::Translation<char>& out, int index)
{
    return bundleManager()->getTranslation(out, index);
}

void CBaseApp::onLocaleChanged(const std::string& language, const std::string& country, long userValue)
{
    if (isCurrentLocale(language, country))
        return;
    i18n::internal::StrBundleTrMgr* manager = bundleManager();
    const Locale defaultRow = getDefaultLocale();
    std::string completed = country;
    fillDefaultCountry(language, completed);

    Locale row;
    if (sameCodes(defaultRow, language, completed)) {
        // The source texts are the default language: nothing to load.
        manager->clearStrings();
        row = defaultRow;
    } else {
        if (!i18n::localeByCodes(row, language, completed))
            return;
        // Both early returns come before the current locale and the stored id change, so a failed
        // switch leaves those two as they were.
        if (!err::isOk(manager->loadLocale(row.languageCode, row.countryCode, true)))
            return;
    }
    // Set before the callbacks run, so one that asks for the locale gets the new row.
    currentLocale.set(row);
    useQtTranslations(row.languageCode, row.countryCode);
    {
        // The inner block ends the settings object before the callbacks run, so a listener that
        // opens the settings itself comes after the commit.
        AppSettings settings(productId());
        settings::writeLocaleId(settings, row.id);
        settings.commit();
    }
    notify(this, i18n::internal::LocaleChange<char>{row.languageCode, row.countryCode, userValue});
}

} // namespace quarvel

#pragma once
// The application base from which the main window derives: the interface
// language as the application knows it, the product identity and the texts
// made from it, the per-user folders, the proxy settings, and the hooks
// through which setting values pass on their way to and from the store. Its
// life brackets the process-wide logger's.

#include "app/settings/net_proxy.h"
#include "foundation/sync/callback.h"
#include "foundation/sync/sync.h"
#include "i18n/locale.h"
#include "i18n/locale_provider.h"
#include "i18n/str_bundle.h"

#include <QString>
#include <QVariant>

#include <cstdint>
#include <string>

namespace quarvel {

namespace i18n::internal {
class StrBundleTrMgr;
}

class CBaseApp : public i18n::internal::ILocaleProvider<char>,
                 public i18n::internal::IStrBundle<char>,
                 public i18n::internal::ILocaleCallback<char>,
                 public callback::CallbackHolder<i18n::internal::LocaleChange<char>>,
                 public i18n::internal::ITranslationListProvider<char> {
public:
    using Locale = i18n::internal::Locale<char>;
    using NetProxy = web::internal::NetProxy<char>;

    CBaseApp();
    ~CBaseApp() override;

    // A copy of the current locale: English (United States) from construction
    // on, whatever language start-up loaded, until `onLocaleChanged` switches.
    Locale getLocale() override;

    virtual std::uint32_t productId() = 0;
    virtual std::uint32_t productSecondField() = 0;
    virtual void productVersion(std::uint32_t& major, std::uint32_t& minor, std::uint32_t& build,
                                std::uint32_t& revision) = 0;

    // Transform a setting value on its way from and to the store; true means
    // `out` replaces the value. The base transforms nothing.
    virtual bool afterReadSetting(const char* key, QVariant value, QVariant& out);
    virtual bool beforeWriteSetting(const char* key, QVariant value, QVariant& out);

    // Locale services.
    static Locale getDefaultLocale();
    // The language is compared as given; the country is trimmed and, when
    // empty, completed with the language's default country.
    bool isCurrentLocale(const std::string& language, const std::string& country);
    // Trims `country`; an empty one becomes the default country of the
    // language. True only when it was filled in.
    static bool fillDefaultCountry(const std::string& language, std::string& country);
    std::string getString(const char* context, const char* name) override;
    int translationCount() override;
    bool getTranslation(i18n::internal::Translation<char>& out, int index) override;
    // Switches the interface language to the row of these codes: loads its
    // translation (or, for the default locale, empties the string bundle),
    // stores "LocaleId" and tells the other registered callbacks. Does
    // nothing for the current locale, for codes without a row and when the
    // translation fails to load. Retranslates no window.
    void onLocaleChanged(const std::string& language, const std::string& country, long userValue) override;

    // Product identity.
    QString productName();
    QString applicationTitle();   // "<product> v1.2.3.135"; empty without a product name
    QString versionString();      // "1.2.3.135"
    void applyApplicationIdentity();
    static QString organisationName();
    static QString organisationDomain();

    // <application data>/<organisation>/<product>/<product in lower case>.log;
    // empty when the folder is unknown. Creates nothing.
    QString logFilePath();

    // Proxy settings, each value behind its own lock.
    NetProxy proxySettings();
    void setProxySettings(const NetProxy& proxy);
    web::EProxySelectType proxySelectType();
    void setProxySelectType(web::EProxySelectType type);
    // A stored password that the hook does not decrypt loads as none, and
    // is logged (without it) once, not again at each later load of the same
    // stored value.
    void loadProxySettings();
    // A password that the hook does not encrypt is never stored in clear:
    // an empty one is stored empty, any other leaves the stored value as it
    // was (and is logged, without the password).
    void saveProxySettings();

protected:
    // The string bundle the application reads and switches: the process-wide
    // manager. Tests give their own.
    virtual i18n::internal::StrBundleTrMgr* bundleManager();

private:
    sync::internal::SafeData<sync::Locker, Locale> currentLocale;
    sync::internal::SafeData<sync::Locker, NetProxy> proxy;
    sync::internal::SafeData<sync::Locker, web::EProxySelectType> proxyMode;
    // The stored password last logged as one that does not decrypt.
    sync::internal::SafeData<sync::Locker, QString> unreadablePassword;
};

// The name of the first catalogue row with this id; "" when none has it.
std::string productNameById(std::uint32_t productId);

// <application data>/<organisation>/<product>; "" when the user's data folder
// or the product is unknown. With `create` a missing folder is made with its
// parents; a failure is logged as a warning and the path still returned.
std::string applicationDataDir(std::uint32_t productId, bool create);

} // namespace quarvel

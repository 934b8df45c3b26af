#pragma once
// The application base through the smallest derived class: a product id of
// the test's choosing, the program's version, optionally the main window's
// password hooks, and a string bundle of the test's own.

#include "app/app_identity.h"
#include "app/base/base_app.h"
#include "app/base/qt_translations.h"
#include "app/settings/proxy_password.h"
#include "i18n/locale_res_loader.h"
#include "i18n/str_bundle_mgr.h"
#include "i18n/translation_list_loader.h"

#include <memory>
#include <string>

namespace apptest {

// A string bundle whose languages folder is a test-data folder (or a missing one).
class FixtureBundle : public quarvel::i18n::internal::StrBundleTrMgr {
public:
    explicit FixtureBundle(std::string folder = std::string(BREVINOR_TEST_DATA_DIR) + "/app/languages")
        : StrBundleTrMgr(new quarvel::i18n::internal::TranslationListLoaderFactory(),
                         new quarvel::i18n::internal::LocaleResLoaderFactory()),
          m_folder(std::move(folder))
    {
        setBundleName("Brevinor");
    }
    std::string languagesDir() override { return m_folder; }

private:
    std::string m_folder;
};

class TestApp : public quarvel::CBaseApp {
public:
    explicit TestApp(std::uint32_t id = 20, quarvel::i18n::internal::StrBundleTrMgr* bundle = nullptr,
                     bool encryptPassword = false)
        : m_id(id), m_bundle(bundle), m_encrypt(encryptPassword)
    {
    }
    // A language switch puts Qt's own catalogue in force process-wide; the
    // tests that follow expect Qt's English texts.
    ~TestApp() override { quarvel::useQtTranslations("en", "US"); }

    std::uint32_t productId() override { return m_id; }
    std::uint32_t productSecondField() override { return 0; }
    void productVersion(std::uint32_t& major, std::uint32_t& minor, std::uint32_t& build,
                        std::uint32_t& revision) override
    {
        major = quarvel::productVersionMajor;
        minor = quarvel::productVersionMinor;
        build = quarvel::productVersionBuild;
        revision = quarvel::productVersionRevision;
    }

    bool afterReadSetting(const char* key, QVariant value, QVariant& out) override
    {
        return m_encrypt && quarvel::settings::decryptProxyPassword(key, value, out);
    }
    bool beforeWriteSetting(const char* key, QVariant value, QVariant& out) override
    {
        return m_encrypt && quarvel::settings::encryptProxyPassword(key, value, out);
    }

    void onLocaleChanged(const std::string& language, const std::string& country, long userValue) override
    {
        ++localeChangeCalls;
        CBaseApp::onLocaleChanged(language, country, userValue);
    }

    int localeChangeCalls = 0;

protected:
    quarvel::i18n::internal::StrBundleTrMgr* bundleManager() override
    {
        return m_bundle ? m_bundle : CBaseApp::bundleManager();
    }

private:
    std::uint32_t m_id;
    quarvel::i18n::internal::StrBundleTrMgr* m_bundle;
    bool m_encrypt;
};

} // namespace apptest

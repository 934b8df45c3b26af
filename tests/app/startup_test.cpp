// Start-up: the stored interface language and the program's arguments.
#include "app/settings/settings_keys.h"
#include "app/startup.h"
#include "identity_scope.h"
#include "qt_printers.h"
#include "settings_fixture.h"

#include <gtest/gtest.h>

#include <QCoreApplication>

namespace {

using StartupTest = SettingsTest;

TEST_F(StartupTest, StoredLocaleIdTable)
{
    struct SCase {
        const char* name;
        QVariant stored;
        const char* language;
        const char* country;
    };
    const SCase cases[] = {
        {"nothing stored", QVariant(), "en", "US"},
        {"German", 1031, "de", "DE"},
        {"German as text", QStringLiteral("1031"), "de", "DE"},
        {"no such row", 12345, "en", "US"},
        {"not a number", QStringLiteral("abc"), "en", "US"},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        clearStore();
        if (c.stored.isValid())
            store({{quarvel::settings::keyLocaleId, c.stored}});
        const auto locale = quarvel::startupLocale();
        EXPECT_EQ(locale.languageCode, c.language);
        EXPECT_EQ(locale.countryCode, c.country);
        EXPECT_EQ(stored(quarvel::settings::keyLocaleId), c.stored); // nothing written back
    }
}

TEST(ProgramArguments, AfterTheProgramNameDecodedAsFileNames)
{
    const char* argv[] = {"/usr/bin/brevinor", "/data/\xC3\xA4 b.txt", "-start", nullptr};
    EXPECT_EQ(quarvel::programArguments(3, argv),
              (QStringList{QString::fromUtf8("/data/\xC3\xA4 b.txt"), QStringLiteral("-start")}));
    EXPECT_TRUE(quarvel::programArguments(1, argv).isEmpty());
}

TEST(StartupIdentity, OrganisationAndApplicationName)
{
    IdentityScope restore;
    quarvel::applyStartupIdentity();
    EXPECT_EQ(QCoreApplication::applicationName(), QStringLiteral("Brevinor"));
    EXPECT_EQ(QCoreApplication::organizationName(), QStringLiteral("quarvel.example"));
    EXPECT_EQ(QCoreApplication::organizationDomain(), QStringLiteral("quarvel.example"));
}

} // namespace

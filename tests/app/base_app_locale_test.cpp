#include "settings_fixture.h"
#include "test_app.h"

#include "app/settings/settings_keys.h"

#include <QCoreApplication>

#include <optional>
#include <tuple>
#include <vector>

using apptest::FixtureBundle;
using apptest::TestApp;
using quarvel::i18n::internal::LocaleChange;

namespace {

struct ChangeRecorder : quarvel::i18n::internal::ILocaleCallback<char> {
    std::vector<LocaleChange<char>> changes;
    void onLocaleChanged(const std::string& language, const std::string& country, long userValue) override
    {
        changes.emplace_back(language, country, userValue);
    }
};

} // namespace

using BaseAppLocale = SettingsTest;

TEST_F(BaseAppLocale, StartsInEnglishUnitedStates)
{
    FixtureBundle bundle;
    ASSERT_TRUE(quarvel::err::isOk(bundle.loadLocale("de", "DE", true)));
    TestApp app(20, &bundle);
    EXPECT_EQ(app.getLocale().id, 1033u);
    EXPECT_EQ(app.getLocale().localeName, "en-US");
    EXPECT_EQ(TestApp::getDefaultLocale().localeName, "en-US");
}

TEST(FillDefaultCountry, CompletesOnlyAnEmptyCountry)
{
    struct Case {
        const char* language;
        const char* country;
        bool filled;
        const char* result;
    };
    const Case cases[] = {
        {"en", "", true, "US"},    {"EN", "", true, "US"},   {"pt", "", true, "PT"},  // pt-BR comes first in the table
        {"ru", "", true, "RU"},    {"sr", "", true, "BA"},   {"en", " GB ", false, "GB"},
        {"zz", "  ", false, ""},   {" en", "", false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.language) + "|" + c.country);
        std::string country = c.country;
        EXPECT_EQ(TestApp::fillDefaultCountry(c.language, country), c.filled);
        EXPECT_EQ(country, c.result);
    }
}

TEST_F(BaseAppLocale, IsCurrentLocaleCompletesTheCountryButNotTheLanguage)
{
    FixtureBundle bundle;
    TestApp app(20, &bundle);
    EXPECT_TRUE(app.isCurrentLocale("EN", ""));
    EXPECT_TRUE(app.isCurrentLocale("en", " us "));
    EXPECT_FALSE(app.isCurrentLocale("en", "GB"));
    EXPECT_FALSE(app.isCurrentLocale(" en", "US"));

    app.onLocaleChanged("pt", "BR", 0);
    ASSERT_EQ(app.getLocale().localeName, "pt-BR");
    EXPECT_FALSE(app.isCurrentLocale("pt", ""));
    EXPECT_TRUE(app.isCurrentLocale("pt", "br"));
}

// Qt's own texts switch with the language, from the system's Qt catalogues
// (the expected text is the German catalogue's own).
TEST_F(BaseAppLocale, QtsOwnTextsFollowTheLanguage)
{
    FixtureBundle bundle;
    TestApp app(20, &bundle);
    app.onLocaleChanged("de", "DE", 0);
    ASSERT_EQ(app.getLocale().localeName, "de-DE");
    EXPECT_EQ(QCoreApplication::translate("QFileDialog", "Look in:"), QStringLiteral("Suchen in:"));
    app.onLocaleChanged("en", "US", 0);
    EXPECT_EQ(QCoreApplication::translate("QFileDialog", "Look in:"), QStringLiteral("Look in:"));
}

TEST_F(BaseAppLocale, StringsAndTranslationsAreTheBundles)
{
    FixtureBundle bundle;
    TestApp app(20, &bundle);
    EXPECT_EQ(app.getString("MainWindow", "Open"), "Open");
    ASSERT_TRUE(quarvel::err::isOk(bundle.loadLocale("de", "DE", true)));
    EXPECT_EQ(app.getString("MainWindow", "Open"), "\xc3\x96" "ffnen");
    EXPECT_EQ(app.getString("Other", "Open"), "Open");
    ASSERT_EQ(app.translationCount(), bundle.translationCount());
    ASSERT_GT(app.translationCount(), 0);
    quarvel::i18n::internal::Translation<char> mine;
    quarvel::i18n::internal::Translation<char> theirs;
    for (int i = 0; i < app.translationCount(); ++i) {
        ASSERT_TRUE(app.getTranslation(mine, i));
        ASSERT_TRUE(bundle.getTranslation(theirs, i));
        EXPECT_EQ(std::tie(mine.language, mine.country, mine.file), std::tie(theirs.language, theirs.country, theirs.file));
    }
    EXPECT_FALSE(app.getTranslation(mine, app.translationCount()));
}

TEST_F(BaseAppLocale, WithoutABundleOfItsOwnTheProcessWideOneAnswers)
{
    TestApp app;
    EXPECT_EQ(app.getString("NoSuchContext", "Some source text"), "Some source text");
}

namespace {

struct LocaleChangeCase {
    const char* name;
    const char* startLocale;   // switched to before the call; null: as constructed
    bool germanLoadedAtStart;  // German loaded into the bundle behind the application's back
    std::optional<int> storedLocaleId;
    bool listMissing;          // the bundle's languages folder does not exist
    const char* language;
    const char* country;
    std::uint32_t expectedLocaleId;
    std::optional<int> expectedStoredId;
    std::optional<LocaleChange<char>> expectedNotification;
    bool germanLoadedAfter;
};

void PrintTo(const LocaleChangeCase& c, std::ostream* os)
{
    *os << c.name;
}

class LocaleChangeTable : public SettingsTest, public ::testing::WithParamInterface<LocaleChangeCase> {
};

} // namespace

TEST_P(LocaleChangeTable, SwitchesLoadsStoresAndNotifiesOnlyOnARealChange)
{
    const LocaleChangeCase& c = GetParam();
    FixtureBundle bundle(c.listMissing ? std::string(BREVINOR_TEST_DATA_DIR) + "/app/no-such-folder"
                                       : std::string(BREVINOR_TEST_DATA_DIR) + "/app/languages");
    TestApp app(20, &bundle);
    if (c.startLocale) {
        app.onLocaleChanged(c.startLocale, "", 0);
        ASSERT_EQ(app.getLocale().languageCode, c.startLocale);
    }
    if (c.germanLoadedAtStart) {
        ASSERT_TRUE(quarvel::err::isOk(bundle.loadLocale("de", "DE", true)));
    }
    clearStore();
    if (c.storedLocaleId)
        store({{quarvel::settings::keyLocaleId, *c.storedLocaleId}});

    ChangeRecorder listener;
    ASSERT_TRUE(quarvel::err::isOk(app.add(&listener)));
    ASSERT_TRUE(quarvel::err::isOk(app.add(&app)));
    app.localeChangeCalls = 0;

    app.onLocaleChanged(c.language, c.country, 42);

    EXPECT_EQ(app.localeChangeCalls, 1); // its own callback is left out
    EXPECT_EQ(app.getLocale().id, c.expectedLocaleId);
    const QVariant stored = this->stored(quarvel::settings::keyLocaleId);
    EXPECT_EQ(stored.isValid() ? std::optional<int>(stored.toInt()) : std::nullopt, c.expectedStoredId);
    EXPECT_EQ(listener.changes.empty() ? std::nullopt : std::optional(listener.changes.back()), c.expectedNotification);
    EXPECT_LE(listener.changes.size(), 1u);
    EXPECT_EQ(app.getString("MainWindow", "Open") != "Open", c.germanLoadedAfter);
    if (c.expectedStoredId == 1033 && c.expectedNotification) {
        EXPECT_EQ(bundle.translationCount(), 0); // the default road empties the list too
    }
}

INSTANTIATE_TEST_SUITE_P(
    Table, LocaleChangeTable,
    ::testing::Values(
        LocaleChangeCase{"GermanFromEnglish", nullptr, false, std::nullopt, false, "de", "DE", 1031, 1031,
                         LocaleChange<char>{"de", "DE", 42}, true},
        LocaleChangeCase{"GermanWithItsDefaultCountry", nullptr, false, std::nullopt, false, "DE", "", 1031, 1031,
                         LocaleChange<char>{"de", "DE", 42}, true},
        LocaleChangeCase{"EnglishWithoutCountryFromGerman", "de", false, std::nullopt, false, "en", "", 1033, 1033,
                         LocaleChange<char>{"en", "US", 42}, false},
        LocaleChangeCase{"CurrentLocaleWhileGermanIsLoaded", nullptr, true, 1031, false, "en", "US", 1033, 1031,
                         std::nullopt, true},
        LocaleChangeCase{"CodesWithoutARow", nullptr, false, std::nullopt, false, "xx", "YY", 1033, std::nullopt,
                         std::nullopt, false},
        LocaleChangeCase{"FailedLoad", nullptr, false, 1033, true, "de", "DE", 1033, 1033, std::nullopt, false}),
    [](const ::testing::TestParamInfo<LocaleChangeCase>& info) { return std::string(info.param.name); });

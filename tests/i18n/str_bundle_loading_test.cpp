/*
 * Drives the string bundle manager from end to end: it reads the list of translations, picks the
 * entries that match a locale, and loads their texts into the table that getString() searches.
 * Most tests use a manager pointed at a folder of test data, and some replace a factory to force a
 * failure. Together they fix what is kept and what is emptied when a step fails, since the codes,
 * the list and the strings change at different moments of a load. The last test reads from one
 * thread while another reloads.
 */
#include "i18n/locale_res_loader.h"
#include "i18n/str_bundle_mgr.h"
#include "i18n/translation_list_loader.h"
#include "translation_compare.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <set>
#include <string>
#include <thread>
#include <vector>

using quarvel::i18n::internal::ILocaleResLoader;
using quarvel::i18n::internal::ILocaleResLoaderFactory;
using quarvel::i18n::internal::ITranslationListLoader;
using quarvel::i18n::internal::ITranslationListLoaderFactory;
using quarvel::i18n::internal::LocaleResLoaderFactory;
using quarvel::i18n::internal::StrBundleTrMgr;
using quarvel::i18n::internal::Translation;
using quarvel::i18n::internal::TranslationListLoaderFactory;

namespace {

// The manager with its languages folder in the test data instead of beside
// the test executable.
class FixtureManager : public StrBundleTrMgr {
public:
    // Both factories are created with new and handed to the base class; the tests do not delete
    // them or use them afterwards.
    FixtureManager(ITranslationListLoaderFactory<char>* listFactory = new TranslationListLoaderFactory(),
                   ILocaleResLoaderFactory<char>* resFactory = new LocaleResLoaderFactory())
        : StrBundleTrMgr(listFactory, resFactory)
    {
        // The bundle name selects the list file: the name in lower case followed by ".langs.xml".
        setBundleName("Brevinor");
    }
    std::string languagesDir() override { return std::string(BREVINOR_TEST_DATA_DIR) + "/i18n/languages"; }
};

// Factories that give no reader: the code they answer, or success and a null pointer.
struct RefusingListFactory : ITranslationListLoaderFactory<char> {
    explicit RefusingListFactory(SErrorCode answer) : answer(answer) {}
    SErrorCode createLoader(ITranslationListLoader<char>** out) override
    {
        *out = nullptr;
        return answer;
    }
    SErrorCode answer;
};

// Answers the same for each file type, so the manager gets no loader whichever type it asks for.
struct RefusingResFactory : ILocaleResLoaderFactory<char> {
    explicit RefusingResFactory(SErrorCode answer) : answer(answer) {}
    SErrorCode createLoader(ILocaleResLoader<char>** out, std::uint32_t /*fileType*/) override
    {
        *out = nullptr;
        return answer;
    }
    SErrorCode answer;
};

// The entry the manager adds by itself. Its file name is empty, so there is nothing to load for
// it.
const Translation<char> builtInEnglish{16, "English (United States)", "en", "US", "", ""};

} // namespace

TEST(StrBundleLoading, ListOffersEnglishEvenWhenTheFileDisablesIt)
{
    FixtureManager mgr;
    // Starts with two entries to show that a load replaces the caller's list; appending would
    // leave eight entries instead of six.
    std::vector<Translation<char>> list{builtInEnglish, builtInEnglish};
    ASSERT_EQ(mgr.loadTranslationList(list), (SErrorCode{0, 0}));

    const std::vector<Translation<char>> expected = {
        {16, "Deutsch", "de", "DE", "de_missing.tr", ""},
        {16, "Deutsch", "de", "DE", "de.tr", ""},
        {16, "Deutsch 2", "de", "DE", "de_second.tr", ""},
        {1, "Français", "fr", "FR", "fr.properties", ""},
        {16, "Nowhere", "xx", "XX", "de.tr", ""},
        builtInEnglish,
    };
    EXPECT_EQ(list, expected);
    ASSERT_EQ(mgr.translationCount(), 6);

    // Valid indexes run from 0 to 5 here. The call with -1 and the one with 6, just past the end,
    // must fail and leave the entry as it was.
    Translation<char> entry{7, "untouched", "", "", "", ""};
    EXPECT_FALSE(mgr.getTranslation(entry, -1));
    EXPECT_FALSE(mgr.getTranslation(entry, 6));
    EXPECT_EQ(entry.displayName, "untouched");
    EXPECT_TRUE(mgr.getTranslation(entry, 3));
    EXPECT_EQ(entry, expected[3]);
}

// Three entries carry the codes de/DE. The file of the first does not exist, so the manager goes
// on to de.tr, and its three strings, with the included one, are all that the table holds.
TEST(StrBundleLoading, LoadsTheFirstReadableFileOfTheLocale)
{
    FixtureManager mgr;
    EXPECT_EQ(mgr.loadLocale("de", "DE", false), (SErrorCode{0, 0}));
    EXPECT_EQ(mgr.language(), "de");
    EXPECT_EQ(mgr.country(), "DE");
    EXPECT_EQ(mgr.stringCount(), 3u);
    EXPECT_EQ(mgr.translationCount(), 6);
    EXPECT_EQ(mgr.getString("MainWindow", "Open"), "Öffnen");
    EXPECT_EQ(mgr.getString("Dialog", "Close"), "Schließen");
    // From the file that de.tr includes relative to its own folder.
    EXPECT_EQ(mgr.getString(nullptr, "Cancel"), "Abbrechen");
    // The bundle name and both codes are compared without regard to letter case.
    EXPECT_TRUE(mgr.isLocaleLoaded("BREVINOR", "DE", "de"));
}

TEST(StrBundleLoading, ReloadsOnlyWhenForcedOrEmpty)
{
    FixtureManager mgr;
    ASSERT_EQ(mgr.loadLocale("de", "DE", false), (SErrorCode{0, 0}));
    // The marker is in no file, so it shows whether the table was rebuilt. It is stored with an
    // empty context and found again with a null one.
    mgr.onLocaleResItem("", "Marker", "kept");

    // Already loaded (codes in any case): nothing changes.
    EXPECT_EQ(mgr.loadLocale("DE", "de", false), (SErrorCode{0, 0}));
    EXPECT_EQ(mgr.getString(nullptr, "Marker"), "kept");

    EXPECT_EQ(mgr.loadLocale("de", "DE", true), (SErrorCode{0, 0}));
    // An unknown text comes back as its own name, so this result means the marker is gone.
    EXPECT_EQ(mgr.getString(nullptr, "Marker"), "Marker");
    EXPECT_EQ(mgr.stringCount(), 3u);

    // An empty table does not count as loaded.
    mgr.clearStrings();
    EXPECT_EQ(mgr.loadLocale("de", "DE", false), (SErrorCode{0, 0}));
    EXPECT_EQ(mgr.stringCount(), 3u);
}

TEST(StrBundleLoading, LocalesWithoutReadableEntriesLoadNothingWithoutError)
{
    struct Case {
        const char* language;
        const char* country;
    };
    // fr: its properties file is read in the translation format and gives
    // nothing; xx: no locale has the codes; it: no entry; en: the built-in
    // entry has no file.
    for (const Case c : {Case{"fr", "FR"}, Case{"xx", "XX"}, Case{"it", "IT"}, Case{"en", "US"}}) {
        SCOPED_TRACE(c.language);
        // A new manager for each case, so that no strings or codes remain from the one before.
        FixtureManager mgr;
        EXPECT_EQ(mgr.loadLocale(c.language, c.country, true), (SErrorCode{0, 0}));
        EXPECT_EQ(mgr.stringCount(), 0u);
        EXPECT_EQ(mgr.language(), c.language);
        EXPECT_EQ(mgr.country(), c.country);
        EXPECT_EQ(mgr.getString("MainWindow", "Open"), "Open");
    }
}

TEST(StrBundleLoading, MissingListFileIsReportedButTheCodesAreKept)
{
    FixtureManager mgr;
    // Loads German first, so that the failing load below has strings, codes and a list to replace.
    ASSERT_EQ(mgr.loadLocale("de", "DE", false), (SErrorCode{0, 0}));
    ASSERT_EQ(mgr.setBundleName("Absent"), (SErrorCode{0, 0}));

    std::vector<Translation<char>> list{builtInEnglish};
    EXPECT_EQ(mgr.loadTranslationList(list), (SErrorCode{5, 41}));
    // A failed read leaves the caller's list as it was, while the manager's own list ends up
    // empty, as the last check shows.
    EXPECT_EQ(list.size(), 1u);

    // The new codes are stored although the list cannot be read, and the German strings are
    // dropped. The manager therefore reports fr/FR with no strings instead of German texts under
    // French codes.
    EXPECT_EQ(mgr.loadLocale("fr", "FR", false), (SErrorCode{5, 41}));
    EXPECT_EQ(mgr.language(), "fr");
    EXPECT_EQ(mgr.country(), "FR");
    EXPECT_EQ(mgr.stringCount(), 0u);
    EXPECT_EQ(mgr.translationCount(), 0);
}

TEST(StrBundleLoading, ListFileSitsInTheLanguagesFolderBesideTheProgram)
{
    // Uses the real class, since the fixture overrides languagesDir(). Null factories are enough
    // because only paths are asked for and nothing is loaded.
    StrBundleTrMgr mgr(nullptr, nullptr);
    mgr.setBundleName("BreVinor");
    // On Linux this link names the running executable, which gives the expected folder
    // independently of the manager.
    const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe");
    EXPECT_EQ(mgr.languagesDir(), (program.parent_path() / "languages").string());
    EXPECT_EQ(mgr.translationListPath(), (program.parent_path() / "languages" / "brevinor.langs.xml").string());
}

TEST(StrBundleLoading, OneManagerServesTheProcess)
{
    // Sized in advance, so each thread can write to its own slot through a reference that stays
    // valid, without a lock.
    std::vector<StrBundleTrMgr*> seen(4, nullptr);
    std::vector<std::thread> threads;
    for (auto& slot : seen)
        threads.emplace_back([&slot] { slot = quarvel::i18n::internal::strBundleManager(); });
    // Joining before the slots are read makes the writes of the threads visible here.
    for (auto& t : threads)
        t.join();
    ASSERT_NE(seen[0], nullptr);
    EXPECT_EQ(std::set<StrBundleTrMgr*>(seen.begin(), seen.end()).size(), 1u);
    EXPECT_EQ(quarvel::i18n::internal::strBundleManager(), seen[0]);
}

TEST(StrBundleLoading, FactoryFailuresArePassedOn)
{
    {
        SCOPED_TRACE("no translation-file loader: the codes are not taken");
        // Two kinds of refusal: an error code, which must come back unchanged, and success with a
        // null pointer, which the manager must turn into {5, 6}.
        for (const SErrorCode answer : {SErrorCode{5, 77}, SErrorCode{0, 0}}) {
            FixtureManager mgr(new TranslationListLoaderFactory(), new RefusingResFactory(answer));
            // Puts one string in first, so the count of 0 below shows that the table is emptied
            // even though the load fails.
            mgr.onLocaleResItem("", "Open", "Öffnen");
            const SErrorCode expected = answer.code ? answer : SErrorCode{5, 6};
            EXPECT_EQ(mgr.loadLocale("de", "DE", true), expected);
            EXPECT_EQ(mgr.stringCount(), 0u);
            // Unlike a failure to read the list, a missing loader stops the load before the codes
            // are stored.
            EXPECT_EQ(mgr.language(), "");
            EXPECT_EQ(mgr.country(), "");
        }
    }
    {
        SCOPED_TRACE("no list reader: the codes are taken, nothing is read");
        for (const SErrorCode answer : {SErrorCode{5, 88}, SErrorCode{0, 0}}) {
            FixtureManager mgr(new RefusingListFactory(answer));
            const SErrorCode expected = answer.code ? answer : SErrorCode{5, 6};
            std::vector<Translation<char>> list{builtInEnglish};
            EXPECT_EQ(mgr.loadTranslationList(list), expected);
            EXPECT_EQ(list.size(), 1u);
            EXPECT_EQ(mgr.loadLocale("de", "DE", true), expected);
            EXPECT_EQ(mgr.stringCount(), 0u);
            EXPECT_EQ(mgr.language(), "de");
            EXPECT_EQ(mgr.country(), "DE");
        }
    }
}

TEST(StrBundleLoading, ReadersOnOtherThreadsSeeWholeTextsWhileALoadRuns)
{
    FixtureManager mgr;
    // Atomic because the loader thread writes it while this thread polls it.
    std::atomic<bool> loading{true};
    std::thread loader([&] {
        // Each forced round empties and refills the table, which gives the reader many chances to
        // land between the two steps.
        for (int i = 0; i < 50; ++i)
            mgr.loadLocale("de", "DE", true);
        loading = false;
    });
    // Between a load's emptying and its refilling, a text is either not yet
    // there or whole; never anything else.
    std::set<std::string> seen;
    while (loading) {
        seen.insert(mgr.getString("MainWindow", "Open"));
        seen.insert(mgr.getString("Dialog", "Close"));
        Translation<char> entry;
        // The call may fail while the list is being replaced, so only a successful answer is
        // checked, and that must be the first entry of the list.
        if (mgr.getTranslation(entry, 0)) {
            EXPECT_EQ(entry.file, "de_missing.tr");
        }
    }
    // The thread uses the manager through a reference, so it must end before the manager is
    // destroyed and before the final state is checked.
    loader.join();
    // Each text may appear as its source or as its full translation. If the loader finishes before
    // the first poll, the set is empty and only the last check counts.
    const std::set<std::string> possible = {"Open", "Öffnen", "Close", "Schließen"};
    for (const std::string& text : seen)
        EXPECT_EQ(possible.count(text), 1u) << text;
    EXPECT_EQ(mgr.getString("MainWindow", "Open"), "Öffnen");
}

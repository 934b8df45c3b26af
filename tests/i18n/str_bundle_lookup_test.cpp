#include "i18n/str_bundle_mgr.h"

#include <gtest/gtest.h>

#include <string>

using quarvel::i18n::internal::StrBundleTrMgr;

namespace {

struct Lookup {
    const char* context; // nullptr: none given
    const char* name;
    std::string expected;
};

void expectLookups(StrBundleTrMgr& mgr, std::initializer_list<Lookup> cases)
{
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.context ? c.context : "(null)") + " / " + (c.name ? c.name : "(null)"));
        EXPECT_EQ(mgr.getString(c.context, c.name), c.expected);
    }
}

} // namespace

TEST(StrBundleLookup, FallsBackThroughTheContexts)
{
    StrBundleTrMgr mgr(nullptr, nullptr);
    mgr.onLocaleResItem("*", "AnyOnly", "X");
    mgr.onLocaleResItem("", "Both", "Y");
    mgr.onLocaleResItem("*", "Both", "X");
    mgr.onLocaleResItem("Dialog", "DialogOnly", "Z");
    mgr.onLocaleResItem("Dialog", "Emptied", "");
    mgr.onLocaleResItem("Dialog", "All", "own");
    mgr.onLocaleResItem("*", "All", "any");
    mgr.onLocaleResItem("", "All", "none");

    expectLookups(mgr, {
        {nullptr, nullptr, ""},
        {"Dialog", nullptr, ""},
        {"Dialog", "Missing", "Missing"},
        {"Dialog", "AnyOnly", "X"},
        {nullptr, "AnyOnly", "X"},
        {"", "AnyOnly", "X"},
        {nullptr, "Both", "Y"},
        {"", "Both", "Y"},
        {"Dialog", "Both", "X"},
        {nullptr, "DialogOnly", "DialogOnly"},
        {"Other", "DialogOnly", "DialogOnly"},
        {"Dialog", "DialogOnly", "Z"},
        {"Dialog", "Emptied", ""},
        {"Dialog", "All", "own"},
        {"Other", "All", "any"},
        {nullptr, "All", "none"},
    });
}

TEST(StrBundleLookup, IgnoresAsciiCaseOfSourceTextsAndContexts)
{
    StrBundleTrMgr mgr(nullptr, nullptr);
    mgr.onLocaleResItem("MainWindow", "Open", "Öffnen");
    mgr.onLocaleResItem("mainwindow", "OPEN", "Öffnen!");
    mgr.onLocaleResItem("", "Ärger", "trouble");

    EXPECT_EQ(mgr.stringCount(), 2u);
    expectLookups(mgr, {
        {"MAINWINDOW", "open", "Öffnen!"},
        {"MainWindow", "Open", "Öffnen!"},
        {nullptr, "Ärger", "trouble"},
        // Only ASCII letters fold.
        {nullptr, "äRGER", "äRGER"},
    });
}

TEST(StrBundleLookup, StopsTakingNewSourceTextsAtTheCap)
{
    StrBundleTrMgr mgr(nullptr, nullptr);
    for (std::size_t i = 0; i < StrBundleTrMgr::maxSourceTexts; ++i)
        mgr.onLocaleResItem("", "text " + std::to_string(i), "t");
    ASSERT_EQ(mgr.stringCount(), 25000u);

    mgr.onLocaleResItem("", "one more", "dropped");
    mgr.onLocaleResItem("Dialog", "text 7", "new context");
    mgr.onLocaleResItem("", "text 8", "new text");

    EXPECT_EQ(mgr.stringCount(), 25000u);
    expectLookups(mgr, {
        {nullptr, "one more", "one more"},
        {"Dialog", "text 7", "new context"},
        {nullptr, "text 7", "t"},
        {nullptr, "text 8", "new text"},
    });
}

TEST(StrBundleLookup, ClearingAndRenamingEmptyTheTable)
{
    StrBundleTrMgr mgr(nullptr, nullptr);
    EXPECT_EQ(mgr.setBundleName("Brevinor"), (SErrorCode{0, 0}));
    mgr.onLocaleResItem("", "Open", "Öffnen");

    // The same name in other letter case changes nothing.
    EXPECT_EQ(mgr.setBundleName("BREVINOR"), (SErrorCode{0, 0}));
    EXPECT_EQ(mgr.bundleName(), "Brevinor");
    EXPECT_EQ(mgr.stringCount(), 1u);

    EXPECT_EQ(mgr.setBundleName("Other"), (SErrorCode{0, 0}));
    EXPECT_EQ(mgr.bundleName(), "Other");
    EXPECT_EQ(mgr.stringCount(), 0u);

    mgr.onLocaleResItem("", "Open", "Öffnen");
    EXPECT_EQ(mgr.clearStrings(), (SErrorCode{0, 0}));
    EXPECT_EQ(mgr.stringCount(), 0u);
    EXPECT_EQ(mgr.getString(nullptr, "Open"), "Open");
    EXPECT_EQ(mgr.bundleName(), "Other");
}

TEST(StrBundleLookup, MissingFactoriesAreReported)
{
    StrBundleTrMgr mgr(nullptr, nullptr);
    std::vector<quarvel::i18n::internal::Translation<char>> list;
    EXPECT_EQ(mgr.loadLocale("de", "DE", true), (SErrorCode{5, 630}));
    EXPECT_EQ(mgr.loadTranslationList(list), (SErrorCode{5, 630}));
    EXPECT_EQ(mgr.language(), "");
}

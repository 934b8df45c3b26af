/*
 * Checks that Qt's translate() call reaches the process-wide string bundle through an installed
 * translator. The fixture empties the bundle and installs the translator before a test, then
 * undoes both, so texts cannot leak from one test into the next. Tests put entries straight into
 * the bundle with onLocaleResItem() and ask for them through QCoreApplication. The last test uses
 * the base class without the fixture or the bundle.
 */
#include "i18n/app_translator.h"
#include "i18n/str_bundle_mgr.h"

#include <gtest/gtest.h>

#include <QCoreApplication>

using quarvel::i18n::internal::strBundleManager;

namespace {

// Installs the translator into the test's QCoreApplication for one test and
// leaves the process-wide table empty afterwards.
class AppTranslatorTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A fatal assert, since without an application object Qt has nowhere to install the
        // translator.
        ASSERT_NE(QCoreApplication::instance(), nullptr);
        strBundleManager()->clearStrings();
        QCoreApplication::installTranslator(&translator);
    }
    void TearDown() override
    {
        QCoreApplication::removeTranslator(&translator);
        strBundleManager()->clearStrings();
    }

    MyTranslator translator;
};

QString tr(const char* context, const char* source)
{
    return QCoreApplication::translate(context, source);
}

} // namespace

TEST_F(AppTranslatorTest, ReturnsTheSourceTextWhenNothingIsTranslated)
{
    EXPECT_FALSE(translator.isEmpty());
    EXPECT_EQ(tr("MainWindow", "Open"), QStringLiteral("Open"));
    EXPECT_EQ(tr("MainWindow", "Grüße, ½ €"), QStringLiteral("Grüße, ½ €"));
    EXPECT_EQ(translator.translate("MainWindow", nullptr), QString());
}

TEST_F(AppTranslatorTest, AnswersFromTheStringBundle)
{
    strBundleManager()->onLocaleResItem("MainWindow", "Open", "Öffnen");
    strBundleManager()->onLocaleResItem("Dialog", "Open", "Aufmachen");
    strBundleManager()->onLocaleResItem("*", "Close", "Schließen");
    // This entry exists but its text is empty, so the lookup must fall back to the source text
    // instead of showing a blank.
    strBundleManager()->onLocaleResItem("MainWindow", "Empty", "");

    EXPECT_EQ(tr("MainWindow", "Open"), QStringLiteral("Öffnen"));
    EXPECT_EQ(tr("Dialog", "Open"), QStringLiteral("Aufmachen"));
    EXPECT_EQ(tr("Other", "Open"), QStringLiteral("Open"));
    EXPECT_EQ(tr("Other", "Close"), QStringLiteral("Schließen"));
    EXPECT_EQ(tr("MainWindow", "Empty"), QStringLiteral("Empty"));
}

TEST(AppTranslator, TheBaseTranslatesNothingButIsNeverEmpty)
{
    quarvel::AppTranslator base;
    EXPECT_FALSE(base.isEmpty());
    EXPECT_TRUE(base.translate("MainWindow", "Open").isEmpty());
}

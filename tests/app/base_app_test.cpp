#include "settings_fixture.h"
#include "test_app.h"

#include "foundation/logger_doubles.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

using apptest::TestApp;

namespace {

QString dataHome()
{
    return QString::fromLocal8Bit(qgetenv("XDG_DATA_HOME"));
}

} // namespace

using BaseAppIdentity = SettingsTest;

TEST_F(BaseAppIdentity, ProductTextsAndTheLogPathOfThisProgram)
{
    QDir(dataHome() + "/quarvel.example").removeRecursively();
    TestApp app;
    EXPECT_EQ(app.productName(), QStringLiteral("Brevinor"));
    EXPECT_EQ(app.applicationTitle(), QStringLiteral("Brevinor v1.2.3.135"));
    EXPECT_EQ(app.versionString(), QStringLiteral("1.2.3.135"));
    EXPECT_EQ(app.logFilePath(), dataHome() + "/quarvel.example/Brevinor/brevinor.log");
    EXPECT_FALSE(QFileInfo::exists(dataHome() + "/quarvel.example"));
}

TEST_F(BaseAppIdentity, AnUnknownProductHasNoTitleNoFolderAndNoLogPath)
{
    TestApp app(4711);
    EXPECT_EQ(app.productName(), QString());
    EXPECT_EQ(app.applicationTitle(), QString());
    EXPECT_EQ(app.logFilePath(), QString());
    EXPECT_EQ(quarvel::applicationDataDir(4711, true), "");
    EXPECT_EQ(quarvel::productNameById(4711), "");
}

TEST_F(BaseAppIdentity, IdentityGivenToQt)
{
    TestApp app;
    app.applyApplicationIdentity();
    EXPECT_EQ(QCoreApplication::organizationName(), QStringLiteral("quarvel.example"));
    EXPECT_EQ(QCoreApplication::organizationDomain(), QStringLiteral("quarvel.example"));
    EXPECT_EQ(QCoreApplication::applicationName(), QStringLiteral("Brevinor"));
    EXPECT_EQ(QCoreApplication::applicationVersion(), QStringLiteral("1.2.3.135"));
}

TEST(ApplicationDataDir, CreateMakesTheOrganisationAndTheProductFolder)
{
    const QString organisation = dataHome() + "/quarvel.example";
    ASSERT_TRUE(QDir(organisation).removeRecursively());
    EXPECT_EQ(quarvel::applicationDataDir(20, false), (organisation + "/Brevinor").toStdString());
    EXPECT_FALSE(QFileInfo::exists(organisation));
    EXPECT_EQ(quarvel::applicationDataDir(20, true), (organisation + "/Brevinor").toStdString());
    EXPECT_TRUE(QFileInfo(organisation + "/Brevinor").isDir());
}

using ApplicationDataDirLog = quarvel::test::FreshSender;

TEST_F(ApplicationDataDirLog, AFolderThatCannotBeCreatedIsLoggedAsAWarning)
{
    const QString organisation = dataHome() + "/quarvel.example";
    ASSERT_TRUE(QDir(organisation).removeRecursively());
    {
        QFile blocker(organisation); // a file where the folder belongs
        ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    }
    senderWithRecorder(quarvel::logger::Trace);
    EXPECT_EQ(quarvel::applicationDataDir(20, true), (organisation + "/Brevinor").toStdString());
    const auto lines = recorder.lines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].level, quarvel::logger::Warning);
    EXPECT_NE(lines[0].text.find(organisation.toStdString() + "/Brevinor"), std::string::npos) << lines[0].text;
    Sender::instance()->appenders.clear();
    QFile::remove(organisation);
}

using BaseAppLogger = quarvel::test::FreshSender;

TEST_F(BaseAppLogger, LoggingIsOffFromConstructionAndAfterTheDestructor)
{
    bool destroyed = false;
    auto* owned = new quarvel::test::RecordingAppender(2, true, &destroyed);
    {
        TestApp app;
        EXPECT_FALSE(Sender::instance()->isEnabled(quarvel::logger::Fatal));
        senderWithRecorder(quarvel::logger::Trace);
        ASSERT_TRUE(quarvel::err::isOk(Sender::instance()->appenders.add(owned)));
        quarvel::logger::logError("test") << "while the application lives";
        ASSERT_EQ(recorder.texts(), std::vector<std::string>{"while the application lives"});
    }
    EXPECT_TRUE(destroyed); // the appenders went with the logger
    quarvel::logger::logError("test") << "after the application";
    EXPECT_FALSE(Sender::instance()->isEnabled(quarvel::logger::Fatal));
    EXPECT_EQ(recorder.texts(), std::vector<std::string>{"while the application lives"});
}

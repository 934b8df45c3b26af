/*
 * Checks where the settings file lies, which permissions it and its folder get, and how the
 * default algorithm and the locale id are read back. The writing tests set a value in an inner
 * scope, so that the settings object is gone and its changes are in the file before stat, QFile or
 * a plain QSettings looks at it. The location tests work in the folder that XDG_CONFIG_HOME names,
 * while the algorithm and locale tests build on SettingsTest.
 */
#include "settings_fixture.h"

#include "app/app_identity.h"
#include "app/settings/settings_file.h"
#include "app/settings/settings_keys.h"
#include "app/settings/stored_values.h"
#include "i18n/locale_table.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <functional>

#include <sys/stat.h>

using namespace quarvel::settings;

TEST(SettingsLocation, RegistryTextNamesTheOrganisationAndTheProductOrUnknown)
{
    EXPECT_EQ(quarvel::settingsRegistryPath(20), QStringLiteral("HKEY_CURRENT_USER\\Software\\quarvel.example\\Brevinor\\"));
    EXPECT_EQ(quarvel::settingsRegistryPath(4711), QStringLiteral("HKEY_CURRENT_USER\\Software\\quarvel.example\\Unknown\\"));
}

TEST(SettingsLocation, TheFileLivesInTheUsersConfigurationFolder)
{
    CAppSettings settings;
    EXPECT_EQ(settings.productId, 20u);
    EXPECT_EQ(settings.format(), quarvel::settings::settingsFileFormat());
    EXPECT_EQ(settings.userFileName(), QString::fromLocal8Bit(qgetenv("XDG_CONFIG_HOME")) + "/quarvel.example/Brevinor.conf");
    // Qt's own name of the file is left alone: the same through either type.
    EXPECT_EQ(settings.fileName(), static_cast<const QSettings&>(settings).fileName());
}

TEST(SettingsLocation, FolderAndFileArePrivateFromTheFirstWriteOn)
{
    const QString folder = QString::fromLocal8Bit(qgetenv("XDG_CONFIG_HOME")) + "/quarvel.example";
    // Without this the modes checked below could be those an earlier test left; with the folder
    // gone, both it and the file are made by the write.
    ASSERT_TRUE(QDir(folder).removeRecursively());
    {
        quarvel::AppSettings settings(20);
        settings.setValue(keyNetProxyLogin, "someone");
        // Writes now rather than in the destructor, whose failure the status check could not see.
        settings.sync();
        ASSERT_EQ(settings.status(), QSettings::NoError);
    }
    struct stat info{};
    ASSERT_EQ(::stat(QFile::encodeName(folder + "/Brevinor.conf").constData(), &info), 0);
    // The mask keeps the set-id and sticky bits too, so the match is on the whole mode: 0644
    // fails, and so does 04600.
    EXPECT_EQ(info.st_mode & 07777, 0600u);
    ASSERT_EQ(::stat(QFile::encodeName(folder).constData(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0700u);
}

TEST(SettingsLocation, AFileLeftReadableByOthersIsTightenedBeforeTheNextWrite)
{
    const QString file = CAppSettings().userFileName();
    ASSERT_EQ(::chmod(QFile::encodeName(file).constData(), 0644), 0);
    {
        CAppSettings settings;
        settings.setValue(keyNetProxyLogin, "someone");
    }
    struct stat info{};
    ASSERT_EQ(::stat(QFile::encodeName(file).constData(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0600u);
}

// The settings file a link leads to (kept with the user's other dotfiles)
// holds the stored proxy as a plain one does: private before the next write,
// which goes into it through the link.
TEST(SettingsLocation, AFileALinkLeadsToIsTightenedAndWrittenThroughTheLink)
{
    const QString file = CAppSettings().userFileName();
    QTemporaryDir dotfiles;
    const QString target = dotfiles.filePath(QStringLiteral("Brevinor.conf"));
    {
        QFile out(target);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write("[General]\nNetProxyServer=proxy.lan\n");
    }
    ASSERT_EQ(::chmod(QFile::encodeName(target).constData(), 0644), 0);
    ASSERT_TRUE(QFile::remove(file));
    ASSERT_TRUE(QFile::link(target, file));
    {
        CAppSettings settings;
        settings.setValue(keyNetProxyLogin, "someone");
        EXPECT_TRUE(settings.commit());
    }
    struct stat info{};
    ASSERT_EQ(::stat(QFile::encodeName(target).constData(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0600u);
    // A save that renamed its new file over the link would leave a plain file here and the target
    // without the login.
    EXPECT_EQ(QFileInfo(file).symLinkTarget(), target);
    // Reads the target by its own path: the new login stands beside the proxy server that was
    // there before, so the save merged and did not start afresh.
    QSettings written(target, QSettings::IniFormat);
    EXPECT_EQ(written.value(keyNetProxyLogin).toString(), QStringLiteral("someone"));
    EXPECT_EQ(written.value(keyNetProxyServer).toString(), QStringLiteral("proxy.lan"));
    // The target goes with its temporary folder, so a link left behind would lead nowhere for the
    // tests that follow.
    EXPECT_TRUE(QFile::remove(file));
}

namespace {

struct DefaultAlgorithmCase {
    const char* name;
    std::map<std::string, QVariant> values;
    bool read;
    SHashAlgId expected; // the output afterwards; {77, 77} is what it held before
};

void PrintTo(const DefaultAlgorithmCase& c, std::ostream* os)
{
    *os << c.name;
}

// SettingsTest is already a gtest fixture, so only the parameter interface is added; TestWithParam
// would bring in a second Test base.
class DefaultAlgorithm : public SettingsTest, public ::testing::WithParamInterface<DefaultAlgorithmCase> {
};

} // namespace

TEST_P(DefaultAlgorithm, ReadsOnlyAStoredPairThatPassesBothChecks)
{
    store(GetParam().values);
    SHashAlgId out{77, 77};
    EXPECT_EQ(readDefaultAlgorithm(out), GetParam().read);
    EXPECT_EQ(out, GetParam().expected);
}

// A key left out falls back to its default, 1 for the library and 11 for the algorithm, as
// EmptyStore shows. So Library2 is checked as {2, 11} and UnknownAlgorithm as {1, 302}. Text
// passes when all of it is a number: "401" gives 401, while "1a" is refused.
INSTANTIATE_TEST_SUITE_P(
    Table, DefaultAlgorithm,
    ::testing::Values(
        DefaultAlgorithmCase{"EmptyStore", {}, true, {1, 11}},
        DefaultAlgorithmCase{"UseFalse", {{keyUseDefaultAlgorithmAtStarting, false}, {keyDefaultCryptoLibrary, 300}},
                             false, {77, 77}},
        DefaultAlgorithmCase{"Skein512_512", {{keyDefaultCryptoLibrary, 300}, {keyDefaultCryptoHashAlgorithm, 105}},
                             true, {300, 105}},
        DefaultAlgorithmCase{"LibraryWithoutEngineIsAccepted",
                             {{keyDefaultCryptoLibrary, 10}, {keyDefaultCryptoHashAlgorithm, 11}}, true, {10, 11}},
        DefaultAlgorithmCase{"Library2", {{keyDefaultCryptoLibrary, 2}}, false, {77, 77}},
        DefaultAlgorithmCase{"LibraryNotANumber", {{keyDefaultCryptoLibrary, "1a"}}, false, {77, 77}},
        DefaultAlgorithmCase{"UnknownAlgorithm", {{keyDefaultCryptoHashAlgorithm, 302}}, false, {77, 77}},
        DefaultAlgorithmCase{"StoredAsText", {{keyDefaultCryptoLibrary, "1"}, {keyDefaultCryptoHashAlgorithm, "401"}},
                             true, {1, 401}}),
    [](const ::testing::TestParamInfo<DefaultAlgorithmCase>& info) { return std::string(info.param.name); });

using LocaleIdSetting = SettingsTest;

TEST_F(LocaleIdSetting, IsStoredAsAPlainNumber)
{
    {
        CAppSettings settings;
        writeLocaleId(settings, 1031);
    }
    QFile file(CAppSettings().userFileName());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // Compares whole lines, so a value in quotes or in the @Variant form would not match.
    EXPECT_TRUE(file.readAll().split('\n').contains("LocaleId=1031"));
}

TEST_F(LocaleIdSetting, EveryWrittenFormReadsBackAsTheSameNumber)
{
    const QString path = CAppSettings().userFileName();
    const std::map<std::string, std::function<void()>> forms = {
        {"language switch", [] { CAppSettings settings; writeLocaleId(settings, 1031); }},
        {"options road", [] { CAppSettings settings; settings.setValue(keyLocaleId, int(1031)); }},
        // As Qt's native format wrote the unsigned long of earlier versions.
        {"unsigned long of earlier versions",
         [&path] {
             QFile file(path);
             ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
             file.write("[General]\nLocaleId=@Variant(\\0\\0\\0\\x84\\0\\0\\0\\0\\0\\0\\x4\\a)\n");
         }},
    };
    for (const auto& [name, write] : forms) {
        SCOPED_TRACE(name);
        // Each form starts from an empty store, or the 1031 of the form before could pass for its
        // own.
        clearStore();
        write();
        {
            CAppSettings settings;
            EXPECT_EQ(readLocaleId(settings), std::optional<std::uint32_t>(1031));
        }
        // The file itself, not what this process keeps of its own writes.
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        QSettings::SettingsMap map;
        ASSERT_TRUE(readSettingsFile(file, map));
        EXPECT_EQ(map.value(keyLocaleId), QVariant(1031u));
        // QVariant compares numbers by value across types, so the equality above would hold for an
        // int too; the type needs its own check.
        EXPECT_EQ(map.value(keyLocaleId).userType(), QMetaType::UInt);
    }
}

TEST_F(LocaleIdSetting, NothingStoredGivesTheDefaultAndTextThatIsNoNumberNothing)
{
    {
        CAppSettings settings;
        EXPECT_EQ(readLocaleId(settings), std::optional<std::uint32_t>(quarvel::i18n::defaultLocaleId));
    }
    // Text that is no number must not turn into the default locale: the caller gets no value and
    // can tell it from an empty store.
    store({{keyLocaleId, "German"}});
    CAppSettings settings;
    EXPECT_EQ(readLocaleId(settings), std::nullopt);
}

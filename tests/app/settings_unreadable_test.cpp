// A settings file the store cannot read is never lost: one too large to read
// whole is moved aside whole beside it, one the user made unreadable is left
// as it is, and either is logged and noticed while the defaults are used.
#include "own_config_folder.h"
#include "settings_fixture.h"
#include "settings_log_capture.h"

#include "app/settings/settings_file.h"
#include "app/settings/settings_keys.h"
#include "app/settings/settings_notices.h"
#include "app/settings/stored_values.h"
#include "support/restricted_files.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <functional>
#include <random>
#include <sys/stat.h>

using namespace quarvel::settings;
using testsupport::UnprivilegedFileAccess;

namespace {

const QByteArray goodSettings = "[General]\nNetProxyServer=proxy.lan\nNetProxyPort=3128\nLogLevel=4\n";

// Tells a moved file from a copied one: a rename within a file system keeps inode, size and mode,
// while a copy beside the original gets a new inode. A missing file has size -1, so it never
// equals an existing one.
struct FileIdentity {
    ino_t inode = 0;
    off_t size = -1;
    mode_t mode = 0;
};

// stat follows links, so for a linked settings file this describes the file the link leads to.
FileIdentity identityOf(const QString& path)
{
    struct stat info{};
    if (::stat(QFile::encodeName(path).constData(), &info) != 0)
        return {};
    return {info.st_ino, info.st_size, static_cast<mode_t>(info.st_mode & 07777)};
}

bool operator==(const FileIdentity& a, const FileIdentity& b)
{
    return a.inode == b.inode && a.size == b.size && a.mode == b.mode;
}

void PrintTo(const FileIdentity& f, std::ostream* os)
{
    *os << "inode " << f.inode << ", " << f.size << " bytes, mode " << std::oct << f.mode;
}

QString settingsFolder()
{
    return QString::fromLocal8Bit(qgetenv("XDG_CONFIG_HOME")) + "/quarvel.example";
}

// The files set aside in `folder`.
QStringList asideFiles(const QString& folder)
{
    return QDir(folder).entryList({QStringLiteral("Brevinor.conf.unreadable-*")}, QDir::Files, QDir::Name);
}

// Opens a fresh store on each call, which is how the tests make the program meet the bad file; a
// key that is not stored gives an empty string.
QString storedText(const char* key)
{
    CAppSettings settings;
    return settings.value(QString::fromLatin1(key)).toString();
}

struct OversizeCase {
    const char* name;
    std::function<void(QFile&)> make; // given the file open for writing
};

void PrintTo(const OversizeCase& c, std::ostream* os)
{
    *os << c.name;
}

class OversizeSettingsFile : public SettingsTest, public ::testing::WithParamInterface<OversizeCase> {
protected:
    // Each case expects exactly one file aside, so those of the case before have to go.
    void TearDown() override
    {
        for (const QString& name : asideFiles(settingsFolder()))
            QFile::remove(settingsFolder() + "/" + name);
        SettingsTest::TearDown();
    }
};

} // namespace

TEST_P(OversizeSettingsFile, IsMovedAsideWholeAndTheDefaultsAreUsed)
{
    // Taken before the file is spoiled: a store opened on the oversize file could set it aside
    // ahead of the notice and log checks.
    const QString path = CAppSettings().userFileName();
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        GetParam().make(file);
    }
    const FileIdentity before = identityOf(path);
    ASSERT_GT(before.size, maxSettingsFileBytes);
    takeNotices();
    SettingsLogCapture log;

    // This read triggers the move; the checks that follow look at what it left in the folder, the
    // notices and the log.
    EXPECT_EQ(storedText(keyNetProxyServer), QString());
    const QStringList aside = asideFiles(settingsFolder());
    ASSERT_EQ(aside.size(), 1);
    const QString asidePath = settingsFolder() + "/" + aside[0];
    EXPECT_EQ(identityOf(asidePath), before);
    // Named by the local time it was moved at.
    const QRegularExpressionMatch stamp =
        QRegularExpression(QStringLiteral("^Brevinor\\.conf\\.unreadable-(\\d{8}-\\d{6})$")).match(aside[0]);
    ASSERT_TRUE(stamp.hasMatch()) << aside[0].toStdString();
    const QDateTime movedAt = QDateTime::fromString(stamp.captured(1), QStringLiteral("yyyyMMdd-HHmmss"));
    // A minute either way leaves room for a slow run; a stamp in UTC would fail wherever local
    // time is further off than that.
    EXPECT_LE(std::abs(movedAt.secsTo(QDateTime::currentDateTime())), 60);

    const std::vector<SSettingsNotice> notices = takeNotices();
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_EQ(notices[0].kind, ENoticeKind::NotRead);
    EXPECT_EQ(notices[0].path, asidePath);
    EXPECT_TRUE(log.logged("it was moved whole to " + asidePath.toStdString())) << log.errors().size();

    // The next write makes a new private file and leaves the one aside alone.
    {
        CAppSettings settings;
        writeLocaleId(settings, 1031);
        EXPECT_TRUE(settings.commit());
    }
    EXPECT_EQ(identityOf(asidePath), before);
    EXPECT_EQ(asideFiles(settingsFolder()).size(), 1);
    QFile written(path);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    EXPECT_EQ(written.readAll(), QByteArray("[General]\nLocaleId=1031\n"));
    EXPECT_EQ(identityOf(path).mode, 0600u);
    EXPECT_TRUE(takeNotices().empty());
}

INSTANTIATE_TEST_SUITE_P(
    Table, OversizeSettingsFile,
    ::testing::Values(
        OversizeCase{"A100MBLineAfterGoodSettings",
                     [](QFile& file) {
                         file.write(goodSettings + "NetProxyLogin=");
                         file.resize(100'000'000); // the line's bytes cost no disk
                         // resize leaves the write position where it was, at byte 78, after the 64
                         // bytes of good settings and the 14 of "NetProxyLogin=". Without the seek
                         // the "x" and its line end would land there and close the long line at
                         // its start.
                         file.seek(file.size());
                         file.write("x\n");
                     }},
        OversizeCase{"A2GBSparseFile", [](QFile& file) { file.resize(2LL * 1024 * 1024 * 1024); }},
        OversizeCase{"GoodSettingsThenJunk",
                     [](QFile& file) {
                         // The fixed seed gives the same junk in every run. With the good settings
                         // it makes 64 + 307,200 = 307,264 bytes, which must stay above
                         // maxSettingsFileBytes.
                         std::mt19937 random(7);
                         QByteArray junk(300 * 1024, '\0');
                         for (char& byte : junk)
                             byte = static_cast<char>(random());
                         file.write(goodSettings + junk);
                     }}),
    [](const ::testing::TestParamInfo<OversizeCase>& info) { return std::string(info.param.name); });

// Behind a link (a dotfiles set-up) the file goes aside beside the file the
// link leads to, and the link stays, leading to a new private file.
TEST(OversizeSettingsFileBehindALink, IsMovedAsideBesideTheFileItLeadsToAndTheLinkStays)
{
    OwnConfigFolder own;
    const QString dotfiles = QDir::cleanPath(own.folder() + QStringLiteral("/../../dotfiles"));
    ASSERT_TRUE(QDir().mkpath(dotfiles));
    const QString target = dotfiles + QStringLiteral("/Brevinor.conf");
    {
        QFile file(target);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(goodSettings);
        // The good text stays at the start and a hole fills the rest, 2,147,483,648 bytes in all,
        // one more than a signed 32-bit int can hold.
        ASSERT_TRUE(file.resize(2LL * 1024 * 1024 * 1024));
    }
    ASSERT_EQ(::chmod(QFile::encodeName(target).constData(), 0600), 0);
    // The relative text counts from the link's own folder, not from the current directory, and
    // leads to the same place as the cleaned path in target.
    ASSERT_TRUE(QFile::link(QStringLiteral("../../dotfiles/Brevinor.conf"), own.file()));
    const FileIdentity before = identityOf(target);
    takeNotices();
    SettingsLogCapture log;

    EXPECT_EQ(storedText(keyNetProxyServer), QString());
    const QStringList aside = asideFiles(dotfiles);
    ASSERT_EQ(aside.size(), 1);
    EXPECT_EQ(identityOf(dotfiles + "/" + aside[0]), before);
    EXPECT_EQ(QFileInfo(own.file()).symLinkTarget(), target);
    const FileIdentity made = identityOf(target);
    // No save has run yet: the empty file is there after the read alone, so the link leads to an
    // existing file.
    EXPECT_EQ(made.size, 0);
    EXPECT_EQ(made.mode, 0600u);
    // System also lists a link that leads nowhere, and Hidden a dot file, so the link is shown to
    // be the only thing in its folder.
    EXPECT_EQ(QDir(own.folder()).entryList(QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList{QStringLiteral("Brevinor.conf")});
    // The notice gives the path with links resolved, which differs from dotfiles when the
    // temporary folder itself lies behind a link.
    const QString keptAs = QFileInfo(dotfiles).canonicalFilePath() + "/" + aside[0];
    const std::vector<SSettingsNotice> notices = takeNotices();
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_EQ(notices[0].path, keptAs);
    EXPECT_TRUE(log.logged("it was moved whole to " + keptAs.toStdString()));
}

namespace {

struct LeftInPlaceCase {
    const char* name;
    std::function<void(const OwnConfigFolder&)> make;
    const char* logged; // once, however many readers meet the file
    std::int32_t readReason;
};

void PrintTo(const LeftInPlaceCase& c, std::ostream* os)
{
    *os << c.name;
}

class UnreadableFileLeftInPlace : public ::testing::TestWithParam<LeftInPlaceCase> {
};

int chmodPath(const QString& path, mode_t mode)
{
    return ::chmod(QFile::encodeName(path).constData(), mode);
}

// Every name a file moved aside in the next few seconds could take.
void takeEveryNameAside(const OwnConfigFolder& own)
{
    const QDateTime now = QDateTime::currentDateTime();
    // Takes 4 seconds times 100 names: the bare stamp first, then "-2" to "-100". The read has to
    // come within those seconds, or it would find a free name and move the file. Opening for
    // writing creates each file empty.
    for (int second = 0; second < 4; ++second) {
        const QString base = own.file() + ".unreadable-" + now.addSecs(second).toString(QStringLiteral("yyyyMMdd-HHmmss"));
        for (int attempt = 1; attempt <= 100; ++attempt)
            QFile(attempt == 1 ? base : base + "-" + QString::number(attempt)).open(QIODevice::WriteOnly);
    }
}

} // namespace

// A file that cannot be moved aside, and one the user made unreadable (their
// choice stands: it is not moved and not made readable), stay as they are and
// no write replaces them; the folder keeps its permissions too.
TEST_P(UnreadableFileLeftInPlace, IsNeverReplacedAndTheDefaultsAreUsed)
{
    OwnConfigFolder own;
    // The folder must still be reachable without privileges; otherwise the reads would fail for a
    // reason other than the one the case sets up, so the test is skipped.
    const std::string unreachable = UnprivilegedFileAccess::unreachable(QFile::encodeName(own.folder()).toStdString());
    if (!unreachable.empty())
        GTEST_SKIP() << unreachable;
    GetParam().make(own);
    const FileIdentity before = identityOf(own.file());
    // Compared as a list, since the case with the taken names starts with hundreds of files aside
    // rather than none.
    const QStringList asideBefore = asideFiles(own.folder());
    takeNotices();
    SettingsLogCapture log;
    {
        // Root passes over file permissions, so modes 0500 and 0000 would hold nothing back.
        // Declared before settings, this outlives that store, whose destructor therefore still
        // runs unprivileged.
        UnprivilegedFileAccess unprivileged;
        EXPECT_EQ(storedText(keyNetProxyServer), QString());
        EXPECT_EQ(storedText(keyNetProxyPort), QString());
        CAppSettings settings;
        writeLocaleId(settings, 1031);
        EXPECT_FALSE(settings.commit());
    }
    EXPECT_EQ(identityOf(own.file()), before);
    EXPECT_EQ(asideFiles(own.folder()), asideBefore);
    const std::vector<SSettingsNotice> notices = takeNotices();
    // Three stores are opened on the file, two in storedText and one here, yet the read is noticed
    // once; the failed commit adds the second notice.
    ASSERT_EQ(notices.size(), 2u);
    EXPECT_EQ(notices[0].kind, ENoticeKind::NotRead);
    EXPECT_EQ(notices[0].path, own.file());
    EXPECT_EQ(notices[0].reason, (SErrorCode{1, GetParam().readReason}));
    EXPECT_EQ(notices[1].kind, ENoticeKind::NotSaved);
    EXPECT_EQ(notices[1].reason, (SErrorCode{1, 5}));
    // The read's problem once, and the failed save in one line.
    const std::vector<std::string> errors = log.errors();
    ASSERT_EQ(errors.size(), 2u) << errors.back();
    EXPECT_NE(errors[0].find(GetParam().logged), std::string::npos) << errors[0];
    EXPECT_EQ(errors[1], "The settings could not be saved to " + own.file().toStdString()
                             + ": Access is denied. (error: 1/5); the file is left as it was");
}

INSTANTIATE_TEST_SUITE_P(
    Table, UnreadableFileLeftInPlace,
    ::testing::Values(
        LeftInPlaceCase{"TooLargeInAFolderItCannotLeave",
                        [](const OwnConfigFolder& own) {
                            own.write(goodSettings);
                            QFile(own.file()).resize(2LL * 1024 * 1024 * 1024);
                            // Set last, once the file is written. Mode 0500 lets the folder be
                            // listed and entered but no name in it be added, renamed or removed,
                            // so both the move and the save are denied.
                            ASSERT_EQ(chmodPath(own.folder(), 0500), 0);
                        },
                        "could not be moved aside (Access is denied. (error: 1/5))", 5},
        LeftInPlaceCase{"TooLargeWithEveryNameAsideTaken",
                        [](const OwnConfigFolder& own) {
                            own.write(goodSettings);
                            QFile(own.file()).resize(2LL * 1024 * 1024 * 1024);
                            takeEveryNameAside(own);
                        },
                        "could not be moved aside (Cannot create a file when that file already exists. (error: "
                        "1/183))",
                        183},
        LeftInPlaceCase{"MadeUnreadableByTheUser",
                        [](const OwnConfigFolder& own) {
                            own.write(goodSettings);
                            // The content is good here; only the mode stops the read, and the
                            // identity check then shows that 0000 stayed.
                            ASSERT_EQ(chmodPath(own.file(), 0000), 0);
                        },
                        "cannot be opened for reading: Access is denied. (error: 1/5)", 5}),
    [](const ::testing::TestParamInfo<LeftInPlaceCase>& info) { return std::string(info.param.name); });

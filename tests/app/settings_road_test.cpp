// The road of a save: the file that receives the settings, the save's new copy
// included, is private before its first byte is written, whatever name leads
// to it and whatever the user's default for new files; and a save stays in
// the folder the store opened, whatever takes that folder's name meanwhile.
#include "own_config_folder.h"
#include "settings_log_capture.h"

#include "app/settings/app_settings.h"
#include "app/settings/settings_file.h"
#include "app/settings/settings_keys.h"
#include "app/settings/settings_notices.h"
#include "app/settings/stored_values.h"
#include "support/failing_disk.h"
#include "support/restricted_files.h"

#include <QDir>
#include <QFile>
#include <QSettings>

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

using namespace quarvel::settings;
using testsupport::EFailingCall;
namespace fs = std::filesystem;

namespace {

// The default of most set-ups: new files readable by all.
class UsualUmask {
public:
    UsualUmask() : m_before(::umask(022)) {}
    ~UsualUmask() { ::umask(m_before); }
    UsualUmask(const UsualUmask&) = delete;
    UsualUmask& operator=(const UsualUmask&) = delete;

private:
    const mode_t m_before;
};

// The permissions of every copy a save wrote, at its first byte; what the
// test wants done in that moment runs after they are taken.
class FirstBytes {
public:
    explicit FirstBytes(std::function<void()> then = {})
    {
        setBeforeFirstByte([this, then = std::move(then)](int handle) {
            struct stat info{};
            modes.push_back(::fstat(handle, &info) == 0 ? info.st_mode & 07777 : 07777);
            if (then)
                then();
        });
    }
    ~FirstBytes() { setBeforeFirstByte({}); }
    FirstBytes(const FirstBytes&) = delete;
    FirstBytes& operator=(const FirstBytes&) = delete;

    std::vector<mode_t> modes;
};

std::string nameOf(const QString& path)
{
    return QFile::encodeName(path).toStdString();
}

// Permissions of `path` itself, links not followed; 07777 when it is not there.
mode_t modeOf(const QString& path)
{
    struct stat info{};
    return ::lstat(nameOf(path).c_str(), &info) == 0 ? info.st_mode & 07777 : 07777;
}

std::set<std::string> entriesOf(const QString& folder)
{
    std::set<std::string> names;
    std::error_code error;
    for (const fs::directory_entry& entry : fs::directory_iterator(nameOf(folder), error))
        names.insert(entry.path().filename().string());
    return names;
}

std::string linkTarget(const QString& path)
{
    std::error_code error;
    return fs::read_symlink(nameOf(path), error).string();
}

// The folder of the test's own HOME and XDG folders.
QString rootOf(const OwnConfigFolder& own)
{
    return QDir::cleanPath(own.folder() + QStringLiteral("/../.."));
}

QString storedLogin(const QString& file)
{
    return QSettings(file, QSettings::IniFormat).value(keyNetProxyLogin).toString();
}

struct NotMadeYetCase {
    const char* name;
    const char* link; // what Brevinor.conf leads to; "@" stands for the test's root
    const char* hop;  // where dotfiles/hop.conf leads, when the first link goes there
    const char* made; // the file the first save makes, below the root
};

void PrintTo(const NotMadeYetCase& c, std::ostream* os)
{
    *os << c.name;
}

class ALinkToAFileNotMadeYet : public ::testing::TestWithParam<NotMadeYetCase> {
};

} // namespace

// A dotfiles set-up links the settings file before there is one. The first
// save makes the file the link leads to, private before its first byte, in a
// folder others may enter; the name stays a link.
TEST_P(ALinkToAFileNotMadeYet, IsAPrivateFileAfterTheFirstSaveAndTheNameStaysALink)
{
    const NotMadeYetCase& c = GetParam();
    OwnConfigFolder own;
    const QString root = rootOf(own);
    for (const char* folder : {"dotfiles", "vault"}) {
        ASSERT_TRUE(QDir(root).mkdir(QString::fromLatin1(folder)));
        ASSERT_EQ(::chmod(nameOf(root + "/" + folder).c_str(), 0755), 0);
    }
    const std::string link = QString::fromLatin1(c.link).replace(QLatin1Char('@'), root).toStdString();
    ASSERT_EQ(::symlink(link.c_str(), nameOf(own.file()).c_str()), 0);
    if (c.hop) {
        ASSERT_EQ(::symlink(c.hop, nameOf(root + "/dotfiles/hop.conf").c_str()), 0);
    }
    const QString made = root + "/" + QString::fromLatin1(c.made);
    const std::set<std::string> beside = entriesOf(QFileInfo(made).path());

    UsualUmask usual;
    FirstBytes copies;
    {
        CAppSettings settings;
        settings.setValue(keyNetProxyLogin, "someone");
        EXPECT_TRUE(settings.commit());
    }
    EXPECT_EQ(copies.modes, std::vector<mode_t>{0600});
    EXPECT_EQ(modeOf(made), 0600u);
    EXPECT_EQ(storedLogin(made), QStringLiteral("someone"));
    EXPECT_EQ(linkTarget(own.file()), link);
    EXPECT_EQ(entriesOf(own.folder()), std::set<std::string>{"Brevinor.conf"});
    // The save's lock goes beside the file it writes, and stays.
    std::set<std::string> expected = beside;
    expected.insert("Brevinor.conf");
    expected.insert("Brevinor.conf.save-lock");
    EXPECT_EQ(entriesOf(QFileInfo(made).path()), expected);
}

INSTANTIATE_TEST_SUITE_P(
    Table, ALinkToAFileNotMadeYet,
    ::testing::Values(NotMadeYetCase{"AnAbsoluteLink", "@/dotfiles/Brevinor.conf", nullptr, "dotfiles/Brevinor.conf"},
                      NotMadeYetCase{"ARelativeLinkAsStowMakesIt", "../../dotfiles/Brevinor.conf", nullptr,
                                     "dotfiles/Brevinor.conf"},
                      NotMadeYetCase{"ThroughASecondLink", "../../dotfiles/hop.conf", "../vault/Brevinor.conf",
                                     "vault/Brevinor.conf"}),
    [](const ::testing::TestParamInfo<NotMadeYetCase>& info) { return std::string(info.param.name); });

namespace {

struct SwapCase {
    const char* name;
    bool whileTheCopyIsWritten; // else as soon as the store has opened the folder
    bool otherHasFile;          // readable by all
};

void PrintTo(const SwapCase& c, std::ostream* os)
{
    *os << c.name;
}

class AFolderSwappedForALink : public ::testing::TestWithParam<SwapCase> {
};

const QByteArray ownSettings = "[General]\nNetProxyServer=proxy.lan\n";
const QByteArray otherSettings = "[General]\nNetProxyServer=other.lan\n";

} // namespace

// The settings folder is swapped for a link to another folder of the user's
// while Options > OK saves. The save ends in the folder the store opened, and
// the other folder stays as it was, nor does anything of the save land there.
TEST_P(AFolderSwappedForALink, LeavesTheSaveInTheFolderOpenedAndNothingElsewhere)
{
    const SwapCase& c = GetParam();
    OwnConfigFolder own;
    own.write(ownSettings);
    const QString root = rootOf(own);
    const QString other = root + "/other";
    const QString opened = root + "/opened";
    ASSERT_TRUE(QDir(root).mkdir(QStringLiteral("other")));
    ASSERT_EQ(::chmod(nameOf(other).c_str(), 0755), 0);
    if (c.otherHasFile) {
        QFile file(other + "/Brevinor.conf");
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(otherSettings);
        file.close();
        ASSERT_EQ(::chmod(nameOf(file.fileName()).c_str(), 0644), 0);
    }
    ASSERT_EQ(::symlink(nameOf(other).c_str(), nameOf(opened).c_str()), 0);
    const std::set<std::string> otherBefore = entriesOf(other);
    // The settings folder's name and the link's trade places: the folder
    // opened is at `opened` from then on.
    const auto swap = [&] {
        return ::renameat2(AT_FDCWD, nameOf(own.folder()).c_str(), AT_FDCWD, nameOf(opened).c_str(), RENAME_EXCHANGE);
    };

    bool committed = false;
    int swaps = 0;
    {
        FirstBytes copies([&] { swaps += c.whileTheCopyIsWritten && swaps == 0 && swap() == 0; });
        CAppSettings settings;
        if (!c.whileTheCopyIsWritten)
            swaps += swap() == 0;
        settings.setValue(keyNetProxyLogin, "someone");
        committed = settings.commit();
    }
    ASSERT_EQ(swaps, 1);
    EXPECT_TRUE(committed);
    EXPECT_TRUE(QFileInfo(own.folder()).isSymLink());
    EXPECT_EQ(entriesOf(opened), (std::set<std::string>{"Brevinor.conf", "Brevinor.conf.save-lock"}));
    EXPECT_EQ(modeOf(opened + "/Brevinor.conf"), 0600u);
    EXPECT_EQ(storedLogin(opened + "/Brevinor.conf"), QStringLiteral("someone"));
    EXPECT_EQ(entriesOf(other), otherBefore);
    if (c.otherHasFile) {
        QFile file(other + "/Brevinor.conf");
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_EQ(file.readAll(), otherSettings);
        EXPECT_EQ(modeOf(file.fileName()), 0644u);
    }
    ASSERT_EQ(swap(), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Table, AFolderSwappedForALink,
    ::testing::Values(SwapCase{"WhenTheStoreHasOpenedIt", false, true},
                      SwapCase{"WhileTheCopyIsWritten", true, true},
                      SwapCase{"WhileTheCopyIsWrittenForAnEmptyFolder", true, false}),
    [](const ::testing::TestParamInfo<SwapCase>& info) { return std::string(info.param.name); });

namespace {

struct CopyCase {
    const char* name;
    bool unnamedFiles; // whether the file system makes files with no name
};

void PrintTo(const CopyCase& c, std::ostream* os)
{
    *os << c.name;
}

class ACopyMadeWithTheUsersDefault : public ::testing::TestWithParam<CopyCase> {
};

} // namespace

// The settings file is gone by the time of the save (removed while the
// program ran), so the save's copy is made with the user's default for new
// files, in a folder others may enter. A copy with no name yet, which no one
// else can open, is made private before its first byte; one that had a name
// all along may be open to others already: nothing is written to it, the
// save fails with its reason and leaves nothing behind.
TEST_P(ACopyMadeWithTheUsersDefault, IsPrivateBeforeItsFirstByteOrNeverWritten)
{
    const CopyCase& c = GetParam();
    OwnConfigFolder own;
    own.write(ownSettings);
    ASSERT_EQ(::chmod(nameOf(own.folder()).c_str(), 0755), 0);
    takeNotices();
    SettingsLogCapture log;
    UsualUmask usual;
    FirstBytes copies;
    bool committed = false;
    const auto save = [&] {
        CAppSettings settings;
        ASSERT_TRUE(QFile::remove(own.file()));
        settings.setValue(keyNetProxyLogin, "someone");
        committed = settings.commit();
    };
    if (c.unnamedFiles) {
        save();
    } else {
        const std::string unavailable = testsupport::runOnFailingDisk(EFailingCall::UnnamedFile, EOPNOTSUPP, save);
        if (!unavailable.empty())
            GTEST_SKIP() << unavailable;
    }

    EXPECT_EQ(committed, c.unnamedFiles);
    if (c.unnamedFiles) {
        EXPECT_EQ(copies.modes, std::vector<mode_t>{0600});
        EXPECT_EQ(modeOf(own.file()), 0600u);
        EXPECT_EQ(storedLogin(own.file()), QStringLiteral("someone"));
        EXPECT_EQ(entriesOf(own.folder()), (std::set<std::string>{"Brevinor.conf", "Brevinor.conf.save-lock"}));
        EXPECT_TRUE(takeNotices().empty());
        return;
    }
    EXPECT_TRUE(copies.modes.empty());
    EXPECT_EQ(entriesOf(own.folder()), std::set<std::string>{"Brevinor.conf.save-lock"});
    const std::vector<SSettingsNotice> notices = takeNotices();
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_EQ(notices[0].kind, ENoticeKind::NotSaved);
    EXPECT_EQ(notices[0].reason, (SErrorCode{1, 5}));
    EXPECT_EQ(log.errors(), std::vector<std::string>{"The settings could not be saved to " + nameOf(own.file())
                                                     + ": Access is denied. (error: 1/5); the file is left as it was"});
}

INSTANTIATE_TEST_SUITE_P(Table, ACopyMadeWithTheUsersDefault,
                         ::testing::Values(CopyCase{"WithNoNameIsMadePrivate", true},
                                           CopyCase{"WithANameOthersCouldOpenIsNeverWritten", false}),
                         [](const ::testing::TestParamInfo<CopyCase>& info) { return std::string(info.param.name); });

// QSettings keeps the changes a failed save could not write, under the name
// it knows the file by, and tries them again at the next store of that name.
// Another settings file (another HOME) is never known by that name, so they
// never reach it.
TEST(AnotherSettingsFile, NeverGetsTheChangesAFailedSaveOfTheFirstKept)
{
    {
        OwnConfigFolder first;
        const std::string unreachable = testsupport::UnprivilegedFileAccess::unreachable(nameOf(first.folder()));
        if (!unreachable.empty())
            GTEST_SKIP() << unreachable;
        first.write(ownSettings);
        ASSERT_EQ(::chmod(nameOf(first.folder()).c_str(), 0500), 0);
        // The failure is logged here, not kept for a later test's log.
        SettingsLogCapture log;
        testsupport::UnprivilegedFileAccess unprivileged;
        CAppSettings settings;
        settings.setValue(keyNetProxyLogin, "someone");
        EXPECT_FALSE(settings.commit());
    }
    takeNotices();
    OwnConfigFolder second;
    second.write(otherSettings);
    {
        CAppSettings settings;
        EXPECT_EQ(settings.value(keyNetProxyLogin).toString(), QString());
        settings.setValue(keyLogLevel, 4);
        EXPECT_TRUE(settings.commit());
    }
    EXPECT_EQ(second.bytes(), QByteArray("[General]\nLogLevel=4\nNetProxyServer=other.lan\n"));
}

// A dotfiles tool links the file in while a save is under way: the link put
// at the file's name after the store opened its folder is followed by Qt's
// writer by name, cleaned of ".." from the name the store gave it, which a
// relative link that climbs out of the folder leads nowhere. The save fails
// with the reason the writer met, and the link, what it leads to and both
// folders stay as they were.
TEST(ALinkPutAtTheFileWhileTheStoreIsOpen, FailsWithTheReasonTheWriterMet)
{
    OwnConfigFolder own;
    own.write(ownSettings);
    const QString other = rootOf(own) + "/other";
    ASSERT_TRUE(QDir(rootOf(own)).mkdir(QStringLiteral("other")));
    {
        QFile file(other + "/Brevinor.conf");
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(otherSettings);
    }
    const std::string link = "../../other/Brevinor.conf";
    takeNotices();
    SettingsLogCapture log;
    bool committed = true;
    {
        CAppSettings settings;
        ASSERT_TRUE(QFile::remove(own.file()));
        ASSERT_EQ(::symlink(link.c_str(), nameOf(own.file()).c_str()), 0);
        settings.setValue(keyNetProxyLogin, "someone");
        committed = settings.commit();
    }
    EXPECT_FALSE(committed);
    const std::vector<SSettingsNotice> notices = takeNotices();
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_EQ(notices[0].kind, ENoticeKind::NotSaved);
    EXPECT_EQ(notices[0].reason, (SErrorCode{1, 3}));
    EXPECT_EQ(log.errors(), std::vector<std::string>{"The settings could not be saved to " + nameOf(own.file())
                                                     + ": The system cannot find the path specified. (error: 1/3); "
                                                       "the file is left as it was"});
    EXPECT_EQ(linkTarget(own.file()), link);
    EXPECT_EQ(entriesOf(own.folder()), (std::set<std::string>{"Brevinor.conf", "Brevinor.conf.save-lock"}));
    EXPECT_EQ(entriesOf(other), std::set<std::string>{"Brevinor.conf"});
    QFile file(other + "/Brevinor.conf");
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), otherSettings);
}

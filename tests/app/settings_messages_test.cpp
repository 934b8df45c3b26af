// What the main window tells of the settings file on its message line: that
// it could not be read and where it is kept, once at the start or when a file
// that took its place is met while the program runs, and after Options > OK
// that the settings could not be saved, with the reason and the file (or the
// lock file in the way), while the file stays as it was; and what Options > OK
// writes keeps every entry the program does not use, byte for byte.
#include "lock_name_item.h"
#include "main_window_fixture.h"
#include "modal_watch.h"
#include "own_config_folder.h"
#include "settings_foreign_entries.h"
#include "settings_log_capture.h"

#include "app/settings/settings_file.h"
#include "app/settings/settings_notices.h"
#include "support/restricted_files.h"
#include "support/tool_digest.h"

#include <QDir>
#include <QPushButton>

#include <fcntl.h>
#include <map>
#include <sys/stat.h>
#include <unistd.h>

using testsupport::BoundFile;
using testsupport::ELockItem;
using testsupport::LockNameItem;
using testsupport::Rescue;
using testsupport::PrivateTmpfs;
using testsupport::UnprivilegedFileAccess;

namespace {

const QByteArray goodSettings = "[General]\nNetProxyServer=proxy.lan\nNetProxyPort=3128\nUseLogFile=false\n";

const QColor red(255, 0, 0);

class SettingsMessagesTest : public MainWindowTest {
protected:
    void SetUp() override
    {
        MainWindowTest::SetUp();
        quarvel::settings::takeNotices();
    }

    // Options > OK with the values the dialog was given.
    void optionsOk()
    {
        answerNextModal([](QDialog* dialog) {
            dialog->findChild<QPushButton*>(QStringLiteral("buttonOk"))->click();
        });
        action("actionTools_Options")->trigger();
    }

    bool messageShown() const { return messageFrame()->isVisible() && !message().isEmpty(); }
};

QString notReadText(const QString& keptAs, const QString& reason = QString())
{
    return QStringLiteral("The settings could not be read, so the defaults are used. ") + reason
        + QStringLiteral("The file is kept as %1.").arg(keptAs);
}

} // namespace

TEST_F(SettingsMessagesTest, AFileTooLargeToReadIsToldOnceAtTheStartWithWhereItIsKept)
{
    const QString folder = QString::fromLocal8Bit(qgetenv("XDG_CONFIG_HOME")) + "/quarvel.example";
    {
        QFile file(folder + "/Brevinor.conf");
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(goodSettings);
        file.resize(2LL * 1024 * 1024 * 1024);
    }
    // Started from the file manager, with a file to hash.
    const QString input = writeFile(QStringLiteral("input.bin"), "data");
    window = std::make_unique<CMainWindow>();
    window->setCommandLineArguments({QStringLiteral("-ifile"), input});
    window->show();

    const QStringList aside = QDir(folder).entryList({QStringLiteral("Brevinor.conf.unreadable-*")});
    ASSERT_EQ(aside.size(), 1);
    QTRY_VERIFY(messageShown());
    EXPECT_EQ(message(), notReadText(folder + "/" + aside[0]));
    EXPECT_EQ(messageFrame()->textColor(), red);
    EXPECT_EQ(child<QLineEdit>("lineEditInput")->text(), input);
    EXPECT_EQ(window->proxySettings().host, "");

    // Options > OK stores the defaults in a new file and says nothing more.
    optionsOk();
    EXPECT_EQ(message(), notReadText(folder + "/" + aside[0]));
    window.reset();
    openWindow();
    QCoreApplication::processEvents(); // what the start queued has run too
    EXPECT_FALSE(messageShown()) << message().toStdString();
    EXPECT_EQ(QFileInfo(folder + "/" + aside[0]).size(), 2LL * 1024 * 1024 * 1024);
    QFile::remove(folder + "/" + aside[0]);
}

// Started with "-start", the calculation has the message line at the start:
// the notice waits for it and takes the place of its success text, beside the
// digest, instead of being dropped.
TEST_F(SettingsMessagesTest, AFileSetAsideAtAStartThatCalculatesIsToldWhenTheDigestIsShown)
{
    OwnConfigFolder own;
    own.write(goodSettings);
    QFile(own.file()).resize(2LL * 1024 * 1024 * 1024);
    const QString input = writeFile(QStringLiteral("input.bin"), "data");
    window = std::make_unique<CMainWindow>();
    window->setCommandLineArguments({QStringLiteral("-ifile"), input, QStringLiteral("-start")});
    window->show();

    const QStringList aside = QDir(own.folder()).entryList({QStringLiteral("Brevinor.conf.unreadable-*")});
    ASSERT_EQ(aside.size(), 1);
    QTRY_COMPARE_WITH_TIMEOUT(hexField(), testsupport::toolDigest("sha256sum", input), 20000);
    EXPECT_EQ(message(), notReadText(own.folder() + "/" + aside[0]));
    EXPECT_EQ(messageFrame()->textColor(), red);
    QFile::remove(own.folder() + "/" + aside[0]);
}

// A file the program cannot read that takes the settings file's place while
// the program runs is set aside when the options are stored, and the message
// line says so and where it is kept, as at the start.
TEST_F(SettingsMessagesTest, AFileSetAsideWhileTheProgramRunsIsToldAfterOptionsOk)
{
    OwnConfigFolder own;
    own.write(goodSettings);
    openWindow();
    QTRY_COMPARE(window->proxySettings().host, std::string("proxy.lan"));
    answerNextModal([&own](QDialog* dialog) {
        // Replaced whole, as an editor or a copy would do it.
        QFile replacement(own.folder() + "/replacement");
        ASSERT_TRUE(replacement.open(QIODevice::WriteOnly));
        replacement.write(goodSettings + QByteArray(300 * 1024, 'x'));
        replacement.close();
        ASSERT_EQ(::rename(QFile::encodeName(replacement.fileName()).constData(),
                           QFile::encodeName(own.file()).constData()),
                  0);
        dialog->findChild<QPushButton*>(QStringLiteral("buttonOk"))->click();
    });
    action("actionTools_Options")->trigger();

    const QStringList aside = QDir(own.folder()).entryList({QStringLiteral("Brevinor.conf.unreadable-*")});
    ASSERT_EQ(aside.size(), 1);
    EXPECT_EQ(QFileInfo(own.folder() + "/" + aside[0]).size(), goodSettings.size() + 300 * 1024);
    EXPECT_EQ(message(), notReadText(own.folder() + "/" + aside[0]));
    EXPECT_EQ(messageFrame()->textColor(), red);
}

namespace {

enum class ERestriction {
    FolderReadOnly,
    FileReadOnly,
    FileUnreadable,
    FullFileSystem,
    LinkIntoReadOnlyFolder,
    LinkToItself,
    LinksToEachOther,
    // A link whose target must be a folder ("x/") and names none.
    LinkToAFolderNotThere,
    FileBoundInPlace,
    ItemAtTheLockName,
};

struct FailedSaveCase {
    const char* name;
    ERestriction restriction;
    const char* reason;
    const char* loggedAtStart; // what the start met, before the save
    ELockItem lockItem = ELockItem::Folder; // what stands at the lock's name, for ItemAtTheLockName
};

void PrintTo(const FailedSaveCase& c, std::ostream* os)
{
    *os << c.name;
}

class FailedSave : public SettingsMessagesTest, public ::testing::WithParamInterface<FailedSaveCase> {
};

// Writes to `path` until the file system is full.
void fillUp(const QString& path)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
    ASSERT_GE(fd, 0);
    const QByteArray block(4096, 'x');
    while (::write(fd, block.constData(), block.size()) > 0) {
    }
    ::close(fd);
}

int chmodPath(const QString& path, mode_t mode)
{
    return ::chmod(QFile::encodeName(path).constData(), mode);
}

// The folder a settings file that is a link leads into.
QString linkedFolder(const OwnConfigFolder& own)
{
    return own.folder() + QStringLiteral("/dotfiles");
}

// Everything in `folder`, links that lead nowhere included.
QStringList entriesOf(const QString& folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

// Where each link in the settings folder leads.
std::map<QString, std::string> linksOf(const OwnConfigFolder& own)
{
    std::map<QString, std::string> links;
    for (const QString& name : entriesOf(own.folder())) {
        char target[256] = {};
        if (::readlink(QFile::encodeName(own.folder() + "/" + name).constData(), target, sizeof target - 1) >= 0)
            links[name] = target;
    }
    return links;
}

} // namespace

TEST_P(FailedSave, IsToldWithTheReasonAndTheFileStaysAsItWas)
{
    const ERestriction restriction = GetParam().restriction;
    const bool unprivilegedSave
        = restriction != ERestriction::FullFileSystem && restriction != ERestriction::FileBoundInPlace;
    OwnConfigFolder own;
    if (const std::string unreachable
        = unprivilegedSave ? UnprivilegedFileAccess::unreachable(QFile::encodeName(own.folder()).toStdString()) : "";
        !unreachable.empty())
        GTEST_SKIP() << unreachable;
    const QString lock = own.file() + QStringLiteral(".lock");
    std::unique_ptr<LockNameItem> lockItem;
    std::unique_ptr<PrivateTmpfs> tmpfs;
    std::unique_ptr<BoundFile> bound;
    if (restriction == ERestriction::FileBoundInPlace) {
        // A file bound in the settings file's place, as a container binds
        // one: its name is a mount point, which no rename replaces.
        const std::string unavailable = BoundFile::unavailable();
        if (!unavailable.empty())
            GTEST_SKIP() << "no file to bind in the settings file's place: " << unavailable;
        own.write("");
        const QString source = own.folder() + QStringLiteral("/../bound.conf");
        QFile file(source);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_EQ(file.write(goodSettings), goodSettings.size());
        file.close();
        ASSERT_EQ(chmodPath(source, 0600), 0);
        bound = std::make_unique<BoundFile>(QFile::encodeName(source).toStdString(),
                                            QFile::encodeName(own.file()).toStdString());
    } else if (restriction == ERestriction::FullFileSystem) {
        const std::string unavailable = PrivateTmpfs::unavailable();
        if (!unavailable.empty())
            GTEST_SKIP() << "no full file system to save to: " << unavailable;
        tmpfs = std::make_unique<PrivateTmpfs>(QFile::encodeName(own.folder()).toStdString(), "size=64k,mode=0700");
        own.write(goodSettings);
        fillUp(own.folder() + "/filler");
    } else if (restriction == ERestriction::LinkIntoReadOnlyFolder) {
        // A dotfiles folder the user cannot write, while the link's own folder can be.
        ASSERT_TRUE(QDir(own.folder()).mkdir(QStringLiteral("dotfiles")));
        OwnConfigFolder::handOver(linkedFolder(own));
        ASSERT_TRUE(QFile::link(QStringLiteral("dotfiles/Brevinor.conf"), own.file()));
        own.write(goodSettings);
        OwnConfigFolder::handOver(linkedFolder(own) + "/Brevinor.conf");
        ASSERT_EQ(chmodPath(linkedFolder(own), 0500), 0);
    } else if (restriction == ERestriction::LinkToItself) {
        ASSERT_EQ(::symlink("Brevinor.conf", QFile::encodeName(own.file()).constData()), 0);
    } else if (restriction == ERestriction::LinksToEachOther) {
        ASSERT_EQ(::symlink("other.conf", QFile::encodeName(own.file()).constData()), 0);
        ASSERT_EQ(::symlink("Brevinor.conf", QFile::encodeName(own.folder() + "/other.conf").constData()), 0);
    } else if (restriction == ERestriction::LinkToAFolderNotThere) {
        ASSERT_EQ(::symlink("x/", QFile::encodeName(own.file()).constData()), 0);
    } else if (restriction == ERestriction::ItemAtTheLockName) {
        own.write(goodSettings);
        lockItem = std::make_unique<LockNameItem>(lock, GetParam().lockItem);
        OwnConfigFolder::handOver(lock);
    } else {
        own.write(goodSettings);
        ASSERT_EQ(restriction == ERestriction::FolderReadOnly ? chmodPath(own.folder(), 0500)
                      : chmodPath(own.file(), restriction == ERestriction::FileReadOnly ? 0400 : 0000),
                  0);
    }
    // Links that lead nowhere: there is no file to read or to compare.
    const bool nowhere = restriction == ERestriction::LinkToItself || restriction == ERestriction::LinksToEachOther
        || restriction == ERestriction::LinkToAFolderNotThere;
    const QStringList before = entriesOf(own.folder());
    const QStringList linkedBefore = entriesOf(linkedFolder(own));
    const std::map<QString, std::string> linksBefore = linksOf(own);
    std::optional<UnprivilegedFileAccess> unprivileged;
    if (unprivilegedSave)
        unprivileged.emplace();
    openWindow();
    if (restriction == ERestriction::FileUnreadable || nowhere) {
        QTRY_COMPARE(message(), notReadText(own.file(), QLatin1String(GetParam().reason) + QLatin1Char(' ')));
    } else {
        QTRY_COMPARE(window->proxySettings().host, std::string("proxy.lan"));
        EXPECT_FALSE(messageShown()) << message().toStdString();
    }

    {
        Rescue rescue([&lockItem] {
            if (lockItem)
                lockItem->takeAway();
        });
        optionsOk();
        ASSERT_FALSE(rescue.ended()) << "Options > OK waited on the item at the lock's name until it was taken away";
    }
    // Logging is off by the stored options: what was met waits for it.
    SettingsLogCapture log;
    quarvel::settings::logPendingSettingsProblems();
    EXPECT_EQ(message(), QStringLiteral("The settings could not be saved. %1 %2")
                             .arg(QLatin1String(GetParam().reason),
                                  lockItem ? QStringLiteral("Lock file: ") + lock : QStringLiteral("Settings file: ") + own.file()));
    EXPECT_EQ(messageFrame()->textColor(), red);
    // One line for the save, whichever of its stores wrote, and none that
    // says the file could not be read when it was.
    std::vector<std::string> logged;
    if (GetParam().loggedAtStart)
        logged.push_back("The settings file " + own.file().toStdString() + GetParam().loggedAtStart);
    const std::string lockNotTaken = lockItem ? "its lock file " + lock.toStdString() + " cannot be taken: " : "";
    logged.push_back("The settings could not be saved to " + own.file().toStdString() + ": " + lockNotTaken
                     + GetParam().reason + "; the file is left as it was");
    EXPECT_EQ(log.errors(), logged);
    if (lockItem) {
        EXPECT_EQ(lockItem->identity(), lockItem->before());
    }
    window.reset();
    unprivileged.reset();
    // Nothing of the save is left behind but the program's lock file, which
    // stays for every later save, and a link stays the link it was.
    QStringList after = entriesOf(own.folder());
    after.removeAll(QStringLiteral("Brevinor.conf.save-lock"));
    EXPECT_EQ(after, before);
    EXPECT_EQ(entriesOf(linkedFolder(own)), linkedBefore);
    EXPECT_EQ(linksOf(own), linksBefore);
    chmodPath(own.folder(), 0700);
    chmodPath(linkedFolder(own), 0700);
    if (nowhere)
        return;
    chmodPath(own.file(), 0600);
    EXPECT_EQ(own.bytes(), goodSettings);
}

namespace {

// A settings file whose links lead back to themselves, or to a folder that is
// not there, is told at the start as a file that cannot be read is.
const char* const loopReason = "The name of the file cannot be resolved by the system. (error: 1/1921)";
const char* const loopAtStart = " cannot be opened for reading: The name of the file cannot be resolved by the "
                                "system. (error: 1/1921); it is left as it is and the defaults are used";

} // namespace

INSTANTIATE_TEST_SUITE_P(
    Table, FailedSave,
    ::testing::Values(FailedSaveCase{"FolderWithoutWritePermission", ERestriction::FolderReadOnly,
                                     "Access is denied. (error: 1/5)", nullptr},
                      FailedSaveCase{"ReadOnlyFile", ERestriction::FileReadOnly, "Access is denied. (error: 1/5)",
                                     nullptr},
                      FailedSaveCase{"FileTheUserMadeUnreadable", ERestriction::FileUnreadable,
                                     "Access is denied. (error: 1/5)",
                                     " cannot be opened for reading: Access is denied. (error: 1/5); it is left as "
                                     "it is and the defaults are used"},
                      FailedSaveCase{"FullFileSystem", ERestriction::FullFileSystem,
                                     "There is not enough space on the disk. (error: 1/112)", nullptr},
                      FailedSaveCase{"LinkIntoAFolderWithoutWritePermission", ERestriction::LinkIntoReadOnlyFolder,
                                     "Access is denied. (error: 1/5)", nullptr},
                      FailedSaveCase{"LinkToItself", ERestriction::LinkToItself, loopReason, loopAtStart},
                      FailedSaveCase{"TwoLinksToEachOther", ERestriction::LinksToEachOther, loopReason, loopAtStart},
                      FailedSaveCase{"LinkToAFolderNotThere", ERestriction::LinkToAFolderNotThere,
                                     "The system cannot find the path specified. (error: 1/3)",
                                     " cannot be opened for reading: The system cannot find the path specified. "
                                     "(error: 1/3); it is left as it is and the defaults are used"},
                      FailedSaveCase{"FileBoundInItsPlace", ERestriction::FileBoundInPlace,
                                     "The requested resource is in use. (error: 1/170)", nullptr},
                      FailedSaveCase{"LinkToNothingAtTheLockName", ERestriction::ItemAtTheLockName, loopReason,
                                     nullptr, ELockItem::LinkToNothing},
                      FailedSaveCase{"FolderAtTheLockName", ERestriction::ItemAtTheLockName,
                                     "Access is denied. (error: 1/5)", nullptr, ELockItem::Folder},
                      FailedSaveCase{"FifoAtTheLockName", ERestriction::ItemAtTheLockName,
                                     "The request is not supported. (error: 1/50)", nullptr, ELockItem::Fifo}),
    [](const ::testing::TestParamInfo<FailedSaveCase>& info) { return std::string(info.param.name); });

// Entries the program does not use survive Options > OK line for line, and
// Qt's reader reads each as before.
TEST_F(SettingsMessagesTest, OptionsOkKeepsForeignEntriesByteForByte)
{
    QTemporaryDir scratch;
    const QByteArray original = foreignEntriesOfQtsWriter(scratch.filePath(QStringLiteral("qt.ini"))) + foreignHandEdits;
    const QString path = CAppSettings().userFileName();
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(original);
    }
    openWindow();
    optionsOk();
    EXPECT_FALSE(messageShown()) << message().toStdString();

    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray written = file.readAll();
    const QList<QByteArray> lines = written.split('\n');
    EXPECT_TRUE(lines.contains("IntegrateToShellContextMenu=true")) << written.toStdString();
    for (const QByteArray& line : original.split('\n')) {
        if (line.isEmpty() || line.startsWith('[') || isReadOver(line))
            continue;
        EXPECT_TRUE(lines.contains(line)) << line.toStdString() << "\nnot in:\n" << written.toStdString();
    }
    const QString before = scratch.filePath(QStringLiteral("before.ini"));
    const QString after = scratch.filePath(QStringLiteral("after.ini"));
    ASSERT_TRUE(QFile(scratch.filePath(QStringLiteral("qt.ini"))).remove());
    {
        QFile out(before);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(original);
    }
    ASSERT_TRUE(QFile::copy(path, after));
    QSettings qtBefore(before, QSettings::IniFormat);
    QSettings qtAfter(after, QSettings::IniFormat);
    for (const QString& key : qtBefore.allKeys())
        EXPECT_EQ(qtAfter.value(key), qtBefore.value(key)) << key.toStdString();
}

// The settings' lock in one process: the program's own lock file and Qt's
// lock file beside the settings file, by name. What stands at either name and
// is no lock a save can wait for (a link, a folder, a FIFO, a socket, or a
// lock of Qt's held longer than a lock lasts) is never waited on: the save
// fails at once with the reason, the item and the file stay as they were, and
// what the save could not write is still the settings' and is written by the
// next save once the item has gone. A lock file of Qt's that no process holds
// goes at once; one another program holds is waited for.
#include "lock_name_item.h"
#include "own_config_folder.h"
#include "settings_log_capture.h"

#include "app/settings/app_settings.h"
#include "app/settings/settings_file.h"
#include "app/settings/settings_lock.h"
#include "app/settings/settings_notices.h"
#include "app/settings/stored_values.h"
#include "support/restricted_files.h"

#include <gtest/gtest-spi.h>

#include <QCoreApplication>
#include <QDir>
#include <QEvent>
#include <QFileInfo>
#include <QLockFile>
#include <QSysInfo>

#include <cstdio>
#include <optional>
#include <thread>
#include <utility>

using namespace quarvel::settings;
using testsupport::ELockItem;
using testsupport::LockNameItem;
using testsupport::Rescue;

namespace {

const QByteArray oldSettings = "[General]\nNetProxyServer=proxy.lan\n";
const QByteArray savedSettings = "[General]\nLocaleId=1031\nNetProxyServer=proxy.lan\n";

const char* const qtLock = ".lock";
const char* const ownLock = ".save-lock";

struct LockItemCase {
    const char* name;
    const char* lock; // the suffix of the lock's name
    ELockItem item;
    std::uint32_t refusedWith; // 0: the save takes the lock
    const char* reason;
};

void PrintTo(const LockItemCase& c, std::ostream* os)
{
    *os << c.name;
}

class ItemAtTheLockName : public ::testing::TestWithParam<LockItemCase> {
};

QStringList entriesOf(const QString& folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

std::optional<std::uint32_t> storedLocaleId()
{
    CAppSettings settings;
    return readLocaleId(settings);
}

// Settings with `oldSettings` in a folder of the test's own, and a save of
// one change to them, made as Options > OK makes it, under a rescue that
// calls `takeAway` should the save wait.
struct SaveBesideALock {
    explicit SaveBesideALock(const char* suffix = qtLock) : lock(own.file() + QLatin1String(suffix))
    {
        own.write(oldSettings);
    }

    // Whether it committed; a failure when the rescue had to act.
    bool save(const std::function<void()>& takeAway)
    {
        takeNotices();
        bool committed = false;
        Rescue rescue(takeAway);
        {
            CAppSettings settings;
            writeLocaleId(settings, 1031);
            committed = settings.commit();
        }
        EXPECT_FALSE(rescue.ended()) << "the save waited until what was at the lock's name was taken away";
        return committed;
    }

    OwnConfigFolder own;
    const QString lock;
};

// The folder's entries once a save took the program's lock file: made at the
// first save, and kept for every later one.
QStringList withTheProgramsLock(QStringList entries)
{
    if (!entries.contains(QStringLiteral("Brevinor.conf.save-lock")))
        entries.append(QStringLiteral("Brevinor.conf.save-lock"));
    entries.sort();
    return entries;
}

} // namespace

namespace {

void neverWaitedOnAndTheNextSaveWritesWhatThisOneCouldNot(const LockItemCase& c)
{
    SaveBesideALock saving(c.lock);
    const OwnConfigFolder& own = saving.own;
    const QString& lock = saving.lock;
    LockNameItem item(lock, c.item);
    const QStringList before = entriesOf(own.folder());
    SettingsLogCapture log;

    const bool committed = saving.save([&item] { item.takeAway(); });
    if (::testing::Test::HasFailure())
        return;
    if (c.refusedWith == 0) {
        EXPECT_TRUE(committed);
        EXPECT_EQ(own.bytes(), savedSettings);
        EXPECT_EQ(entriesOf(own.folder()), withTheProgramsLock({QStringLiteral("Brevinor.conf")}));
        EXPECT_TRUE(takeNotices().empty());
        EXPECT_TRUE(log.errors().empty());
        return;
    }
    EXPECT_FALSE(committed);
    EXPECT_EQ(own.bytes(), oldSettings);
    EXPECT_EQ(item.identity(), item.before());
    EXPECT_EQ(entriesOf(own.folder()), withTheProgramsLock(before));
    const std::vector<SSettingsNotice> notices = takeNotices();
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_EQ(notices[0], (SSettingsNotice{ENoticeKind::LockNotTaken, lock, SErrorCode{1, static_cast<std::int32_t>(c.refusedWith)}}));
    EXPECT_EQ(log.errors(), std::vector<std::string>{"The settings could not be saved to " + own.file().toStdString()
                                                     + ": its lock file " + lock.toStdString()
                                                     + " cannot be taken: " + c.reason + "; the file is left as it was"});

    // While the item stays, a store reads what the save could not write, and
    // the next save fails the same way at once, without a second log line.
    {
        Rescue rescue([&item] { item.takeAway(); });
        EXPECT_EQ(storedLocaleId(), 1031u);
        CAppSettings settings;
        EXPECT_FALSE(settings.commit());
        ASSERT_FALSE(rescue.ended()) << "a later store waited on the item until it was taken away";
    }
    EXPECT_EQ(own.bytes(), oldSettings);
    EXPECT_EQ(item.identity(), item.before());
    EXPECT_EQ(log.errors().size(), 1u);

    // Once it has gone, the next save writes them.
    item.takeAway();
    {
        CAppSettings settings;
        EXPECT_TRUE(settings.commit());
    }
    EXPECT_EQ(own.bytes(), savedSettings);
    EXPECT_EQ(storedLocaleId(), 1031u);
}

// The same with /proc hidden; 0 when it held, else 1 with its failures on
// the standard error, which the death test shows (a death test's child
// reports no failure of its own).
int withoutProc(const LockItemCase& c)
{
    ::testing::TestPartResultArray failures;
    {
        const ::testing::ScopedFakeTestPartResultReporter reporter(
            ::testing::ScopedFakeTestPartResultReporter::INTERCEPT_ALL_THREADS, &failures);
        const testsupport::PrivateTmpfs hidden("/proc", "size=4k");
        EXPECT_FALSE(QFile::exists(QStringLiteral("/proc/self")));
        neverWaitedOnAndTheNextSaveWritesWhatThisOneCouldNot(c);
    }
    for (int i = 0; i < failures.size(); ++i) {
        const ::testing::TestPartResult& failure = failures.GetTestPartResult(i);
        std::fprintf(stderr, "%s:%d: %s\n", failure.file_name(), failure.line_number(), failure.message());
    }
    std::fflush(stderr);
    return failures.size() == 0 ? 0 : 1;
}

} // namespace

TEST_P(ItemAtTheLockName, IsNeverWaitedOnAndTheNextSaveWritesWhatThisOneCouldNot)
{
    neverWaitedOnAndTheNextSaveWritesWhatThisOneCouldNot(GetParam());
}

// Where /proc is hidden (a mount namespace), the steps go by name: what
// stands at the lock's name is looked at there, and kept from every step, the
// same way. In a process of its own that never had /proc, as Qt tells once
// per process whether there is one.
TEST_P(ItemAtTheLockName, IsNeverWaitedOnWithoutProcEither)
{
    const std::string unavailable = testsupport::PrivateMount::unavailable();
    if (!unavailable.empty())
        GTEST_SKIP() << unavailable;
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(std::_Exit(withoutProc(GetParam())), ::testing::ExitedWithCode(0), "");
}

namespace {

const char* const aLink = "The name of the file cannot be resolved by the system. (error: 1/1921)";
const char* const aFolder = "Access is denied. (error: 1/5)";
const char* const aSpecialFile = "The request is not supported. (error: 1/50)";

} // namespace

INSTANTIATE_TEST_SUITE_P(
    Table, ItemAtTheLockName,
    ::testing::Values(
        LockItemCase{"LinkToNothing", qtLock, ELockItem::LinkToNothing, 1921, aLink},
        LockItemCase{"LinkToAFile", qtLock, ELockItem::LinkToAFile, 1921, aLink},
        LockItemCase{"Folder", qtLock, ELockItem::Folder, 5, aFolder},
        LockItemCase{"Fifo", qtLock, ELockItem::Fifo, 50, aSpecialFile},
        LockItemCase{"Socket", qtLock, ELockItem::Socket, 50, aSpecialFile},
        LockItemCase{"LockHeldLongerThanALockLasts", qtLock, ELockItem::HeldLongerThanALockLasts, 32,
                     "The process cannot access the file because it is being used by another process. (error: 1/32)"},
        LockItemCase{"LockLeftByAProcessThatEnded", qtLock, ELockItem::LeftByAnEndedProcess, 0, nullptr},
        LockItemCase{"ProgramsLockLinkToNothing", ownLock, ELockItem::LinkToNothing, 1921, aLink},
        LockItemCase{"ProgramsLockLinkToAFile", ownLock, ELockItem::LinkToAFile, 1921, aLink},
        LockItemCase{"ProgramsLockFolder", ownLock, ELockItem::Folder, 5, aFolder},
        LockItemCase{"ProgramsLockFifo", ownLock, ELockItem::Fifo, 50, aSpecialFile},
        LockItemCase{"ProgramsLockSocket", ownLock, ELockItem::Socket, 50, aSpecialFile},
        // A file of text is the program's lock file as any: only its open holds it.
        LockItemCase{"ProgramsLockAFileOfText", ownLock, ELockItem::LeftByAnEndedProcess, 0, nullptr}),
    [](const ::testing::TestParamInfo<LockItemCase>& info) { return std::string(info.param.name); });

// A store that goes with changes it never saved writes them as it goes, and
// so does the update Qt posts after a change: neither waits on the item.
TEST(ItemAtTheLockNameWhenAStore, WritesOnItsOwnItDoesNotWaitOnItEither)
{
    for (const bool update : {false, true}) {
        SCOPED_TRACE(update ? "Qt's update" : "the store's end");
        OwnConfigFolder own;
        own.write(oldSettings);
        LockNameItem item(own.file() + QStringLiteral(".lock"), ELockItem::Fifo);
        {
            Rescue rescue([&item] { item.takeAway(); });
            {
                CAppSettings settings;
                writeLocaleId(settings, 1031);
                if (update)
                    QCoreApplication::sendPostedEvents(&settings, QEvent::UpdateRequest);
            }
            ASSERT_FALSE(rescue.ended()) << "the store waited on the item until it was taken away";
        }
        EXPECT_EQ(own.bytes(), oldSettings);
        EXPECT_EQ(item.identity(), item.before());
        EXPECT_EQ(storedLocaleId(), 1031u);
        item.takeAway();
        {
            CAppSettings settings;
            EXPECT_TRUE(settings.commit());
        }
        EXPECT_EQ(own.bytes(), savedSettings);
    }
}

namespace {

// What another program's save does while this one waits for its lock.
enum class EOtherSave { Ends, HoldsOnPastTheStaleTime };

struct HeldLockCase {
    const char* name;
    EOtherSave other;
    bool saved;
};

void PrintTo(const HeldLockCase& c, std::ostream* os)
{
    *os << c.name;
}

class ALockAnotherSaveHolds : public ::testing::TestWithParam<HeldLockCase> {
};

// Calls `observer` at each pause of a wait for a held lock, before the pause.
class WhileLockHeld : public LockWaiter {
public:
    explicit WhileLockHeld(std::function<void()> observer) : m_observer(std::move(observer)) { setLockWaiter(this); }
    ~WhileLockHeld() override { setLockWaiter(nullptr); }
    WhileLockHeld(const WhileLockHeld&) = delete;
    WhileLockHeld& operator=(const WhileLockHeld&) = delete;

    void pauseWhileHeld(const SHeldLock& /*held*/, std::chrono::milliseconds pause) override
    {
        m_observer();
        std::this_thread::sleep_for(pause);
    }
    void waitEnded() override {}

private:
    std::function<void()> m_observer;
};

} // namespace

// As Qt does, a save waits for a lock another program's save holds, and
// writes once it is let go; but only until the lock is as old as a lock may
// be held.
TEST_P(ALockAnotherSaveHolds, IsWaitedForUntilALockIsStale)
{
    const HeldLockCase& c = GetParam();
    SaveBesideALock saving;
    const OwnConfigFolder& own = saving.own;
    const QString& lock = saving.lock;
    QLockFile other(lock);
    ASSERT_TRUE(other.tryLock(0));
    int waits = 0;
    WhileLockHeld whileHeld([&] {
        if (++waits > 1)
            return;
        if (c.other == EOtherSave::Ends)
            other.unlock();
        else
            testsupport::lastWrittenTwoMinutesAgo(QFile::encodeName(lock).toStdString());
    });
    const bool committed = saving.save([&other] { other.unlock(); });
    if (::testing::Test::HasFailure())
        return;
    EXPECT_EQ(waits, 1);
    EXPECT_EQ(committed, c.saved);
    EXPECT_EQ(own.bytes(), c.saved ? savedSettings : oldSettings);
    EXPECT_EQ(other.isLocked(), !c.saved);
    const std::vector<SSettingsNotice> notices = takeNotices();
    if (c.saved) {
        EXPECT_TRUE(notices.empty());
        EXPECT_EQ(entriesOf(own.folder()), withTheProgramsLock({QStringLiteral("Brevinor.conf")}));
        return;
    }
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_EQ(notices[0], (SSettingsNotice{ENoticeKind::LockNotTaken, lock, SErrorCode{1, 32}}));
}

INSTANTIATE_TEST_SUITE_P(
    Table, ALockAnotherSaveHolds,
    ::testing::Values(HeldLockCase{"ThatSaveEnds", EOtherSave::Ends, true},
                      HeldLockCase{"ThatSaveHoldsItPastTheStaleTime", EOtherSave::HoldsOnPastTheStaleTime, false}),
    [](const ::testing::TestParamInfo<HeldLockCase>& info) { return std::string(info.param.name); });

namespace {

// A step of a store but a save that meets a lock another save holds fails at
// once and keeps what it would have written (settings_lock.h).
enum class EEarlierStep { TheStoresFirstRead, QtsUpdateAfterAChange };

struct EarlierStepCase {
    const char* name;
    EEarlierStep step;
};

void PrintTo(const EarlierStepCase& c, std::ostream* os)
{
    *os << c.name;
}

class ASaveThatWrites : public ::testing::TestWithParam<EarlierStepCase> {
};

} // namespace

// A save is told by what it did itself: one that writes says nothing, though
// an earlier save failed and an earlier step of its store met the lock.
TEST_P(ASaveThatWrites, SaysNothingWhateverAnEarlierStepMet)
{
    SaveBesideALock saving;
    SettingsLogCapture log;
    {
        LockNameItem fifo(saving.lock, ELockItem::Fifo);
        EXPECT_FALSE(saving.save([&fifo] { fifo.takeAway(); }));
    }
    EXPECT_EQ(saving.own.bytes(), oldSettings);
    takeNotices();
    const std::vector<std::string> logged = log.errors();
    ASSERT_EQ(logged.size(), 1u);

    QLockFile other(saving.lock);
    ASSERT_TRUE(other.tryLock(0));
    bool committed = false;
    {
        Rescue rescue([&other] { other.unlock(); });
        CAppSettings settings;
        if (GetParam().step == EEarlierStep::QtsUpdateAfterAChange) {
            settings.setValue(QStringLiteral("NetProxyServer"), QStringLiteral("proxy.lan"));
            QCoreApplication::sendPostedEvents(&settings, QEvent::UpdateRequest);
        }
        other.unlock();
        committed = settings.commit();
        EXPECT_FALSE(rescue.ended()) << "a step waited for the lock until the rescue let it go";
    }
    EXPECT_TRUE(committed);
    EXPECT_EQ(saving.own.bytes(), savedSettings);
    EXPECT_TRUE(takeNotices().empty());
    EXPECT_EQ(log.errors(), logged);
}

INSTANTIATE_TEST_SUITE_P(
    Table, ASaveThatWrites,
    ::testing::Values(EarlierStepCase{"AfterItsStoresFirstReadMetTheLock", EEarlierStep::TheStoresFirstRead},
                      EarlierStepCase{"AfterQtsUpdateMetTheLock", EEarlierStep::QtsUpdateAfterAChange}),
    [](const ::testing::TestParamInfo<EarlierStepCase>& info) { return std::string(info.param.name); });

namespace {

// A lock file that no process holds (flock), whatever its text says: every
// holder of such a lock keeps it held for as long as it holds the lock.
struct UnheldLockCase {
    const char* name;
    std::function<QByteArray()> text;
};

void PrintTo(const UnheldLockCase& c, std::ostream* os)
{
    *os << c.name;
}

class AnUnheldLockFile : public ::testing::TestWithParam<UnheldLockCase> {
};

// Counts the pauses of the saves' waits.
class PauseCount : public LockWaiter {
public:
    PauseCount() { setLockWaiter(this); }
    ~PauseCount() override { dropLockWaiter(this); }
    PauseCount(const PauseCount&) = delete;
    PauseCount& operator=(const PauseCount&) = delete;

    void pauseWhileHeld(const SHeldLock&, std::chrono::milliseconds pause) override
    {
        ++pauses;
        std::this_thread::sleep_for(pause);
    }
    void waitEnded() override {}

    int pauses = 0;
};

} // namespace

// It goes at once, as Qt takes away a lock it finds stale: the save never
// waits, where Qt's lock would wait for half a minute; and so does the next
// one that is left, made again (on most file systems as the same inode).
TEST_P(AnUnheldLockFile, GoesAtOnceEachTime)
{
    SaveBesideALock saving;
    SettingsLogCapture log;
    const PauseCount waits;
    for (const int round : {1, 2}) {
        SCOPED_TRACE(round);
        {
            QFile lock(saving.lock);
            ASSERT_TRUE(lock.open(QIODevice::WriteOnly));
            lock.write(GetParam().text());
        }
        EXPECT_TRUE(saving.save([&saving] { QFile::remove(saving.lock); }));
        if (::testing::Test::HasFailure())
            return;
        EXPECT_EQ(waits.pauses, 0);
        EXPECT_EQ(entriesOf(saving.own.folder()), withTheProgramsLock({QStringLiteral("Brevinor.conf")}));
    }
    EXPECT_EQ(saving.own.bytes(), savedSettings);
    EXPECT_TRUE(takeNotices().empty());
    EXPECT_TRUE(log.errors().empty());
}

INSTANTIATE_TEST_SUITE_P(
    Table, AnUnheldLockFile,
    ::testing::Values(
        UnheldLockCase{"OfBytesThatAreNoLock", [] { return QByteArray("\x01\xfe no lock\n\n", 12); }},
        UnheldLockCase{"NamingThisLiveProcess",
                       [] {
                           return QByteArray::number(QCoreApplication::applicationPid()) + '\n'
                               + QFileInfo(QCoreApplication::applicationFilePath()).fileName().toUtf8() + '\n'
                               + QSysInfo::machineHostName().toUtf8() + '\n';
                       }},
        // Above any process id the kernel gives (pid_max is at most 2^22).
        UnheldLockCase{"NamingAProcessThatEnded", [] { return QByteArray("2147483647\nbrevinor\n\n"); }}),
    [](const ::testing::TestParamInfo<UnheldLockCase>& info) { return std::string(info.param.name); });

// The program's processes save one settings file under one lock of their own:
// none loses what another wrote, none is told its save failed, and one that
// stops while it holds the lock is waited for, with what the wait is for, and
// written after once it goes on.
#include "own_config_folder.h"
#include "settings_saver_process.h"

#include "app/settings/app_settings.h"
#include "app/settings/settings_lock.h"
#include "app/settings/settings_notices.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QString>

#include <chrono>
#include <functional>
#include <optional>
#include <random>
#include <thread>
#include <utility>
#include <vector>

using namespace quarvel::settings;

namespace {

QString stored(const char* key)
{
    return CAppSettings().value(QString::fromLatin1(key)).toString();
}

bool save(const char* key, const QString& value)
{
    CAppSettings settings;
    settings.setValue(QString::fromLatin1(key), value);
    return settings.commit();
}

// At each pause of a save's wait, `atPause` with what it waits for.
class AtEachPause : public LockWaiter {
public:
    explicit AtEachPause(std::function<void(const SHeldLock&)> atPause) : m_atPause(std::move(atPause))
    {
        setLockWaiter(this);
    }
    ~AtEachPause() override { dropLockWaiter(this); }
    AtEachPause(const AtEachPause&) = delete;
    AtEachPause& operator=(const AtEachPause&) = delete;

    void pauseWhileHeld(const SHeldLock& held, std::chrono::milliseconds pause) override
    {
        m_atPause(held);
        std::this_thread::sleep_for(pause);
    }
    void waitEnded() override {}

private:
    std::function<void(const SHeldLock&)> m_atPause;
};

} // namespace

// Two processes save a key each, a few hundred times as fast as they can:
// each finds what it saved last at its next save, and both end in the file.
TEST(TwoProcessesOfTheProgram, SavingDifferentKeysInATightLoopLoseNothing)
{
    OwnConfigFolder own;
    own.write("[General]\nLocaleId=1031\n");
    SettingsSaverProcess first;
    SettingsSaverProcess second;
    first.send("loop NetProxyServer 200");
    second.send("loop NetProxyLogin 200");
    EXPECT_EQ(first.answer(), QByteArray("started"));
    EXPECT_EQ(second.answer(), QByteArray("started"));
    EXPECT_EQ(first.answer(120000), QByteArray("done 0 0"));
    EXPECT_EQ(second.answer(120000), QByteArray("done 0 0"));
    EXPECT_EQ(stored("NetProxyServer"), QStringLiteral("NetProxyServer-200"));
    EXPECT_EQ(stored("NetProxyLogin"), QStringLiteral("NetProxyLogin-200"));
    EXPECT_EQ(stored("LocaleId"), QStringLiteral("1031"));
}

namespace {

// The moments of a store's use of the lock at which the other process stops:
// its first read (taken, let go), its save (taken, the new copy written, let
// go) and its end (taken, let go).
class AProcessOfTheProgramStopped : public ::testing::TestWithParam<int> {
};

} // namespace

// It stops while it holds the lock: this process's save waits for it, saying
// that another process of the program saves the settings and naming the
// program's lock file, and writes once the other goes on; neither is told
// that its save failed.
TEST_P(AProcessOfTheProgramStopped, WhileItHoldsTheLockIsWaitedForAndThenWritten)
{
    OwnConfigFolder own;
    own.write("[General]\nLocaleId=1031\n");
    SettingsSaverProcess other;
    other.send("save NetProxyLogin other " + QByteArray::number(GetParam()));
    ASSERT_TRUE(other.stoppedAt(GetParam()));
    std::optional<SHeldLock> waitedFor;
    const AtEachPause atPause([&](const SHeldLock& held) {
        if (!waitedFor) {
            waitedFor = held;
            other.goOn();
        }
    });
    takeNotices();
    EXPECT_TRUE(save("NetProxyServer", QStringLiteral("this")));
    other.goOn();
    EXPECT_EQ(other.answer(), QByteArray("saved 1"));
    ASSERT_TRUE(waitedFor.has_value()) << "the save did not wait for the other process";
    EXPECT_TRUE(waitedFor->byThisProgram);
    EXPECT_EQ(waitedFor->lock, own.file() + QStringLiteral(".save-lock"));
    EXPECT_TRUE(takeNotices().empty());
    EXPECT_EQ(stored("NetProxyServer"), QStringLiteral("this"));
    EXPECT_EQ(stored("NetProxyLogin"), QStringLiteral("other"));
    EXPECT_EQ(stored("LocaleId"), QStringLiteral("1031"));
}

std::string momentName(const ::testing::TestParamInfo<int>& info)
{
    static const char* const names[] = {"",          "FirstReadTaken", "FirstReadLetGo", "SaveTaken",
                                        "SaveWriting", "SaveLetGo",      "EndTaken",       "EndLetGo"};
    return names[info.param];
}

INSTANTIATE_TEST_SUITE_P(Moments, AProcessOfTheProgramStopped, ::testing::Range(1, 8), momentName);

// The other process saves on and on and is stopped at whatever moment each
// round finds it in, while this one saves: no save of either is lost or told
// as failed, whichever moment that was.
TEST(AProcessOfTheProgramStoppedAtRandomMoments, KeepsEveryValueOfBoth)
{
    OwnConfigFolder own;
    own.write("[General]\nLocaleId=1031\n");
    SettingsSaverProcess other;
    other.send("loop NetProxyLogin 0");
    ASSERT_EQ(other.answer(), QByteArray("started"));
    std::mt19937 random(20261218);
    std::uniform_int_distribution<int> microseconds(0, 3000);
    bool waited = false;
    const AtEachPause atPause([&](const SHeldLock& held) {
        EXPECT_TRUE(held.byThisProgram);
        waited = true;
        other.goOn();
    });
    int waits = 0;
    for (int round = 1; round <= 200; ++round) {
        std::this_thread::sleep_for(std::chrono::microseconds(microseconds(random)));
        other.stop();
        waited = false;
        const QString value = QStringLiteral("this-") + QString::number(round);
        ASSERT_TRUE(save("NetProxyServer", value)) << "round " << round;
        other.goOn();
        ASSERT_EQ(stored("NetProxyServer"), value) << "round " << round;
        waits += waited ? 1 : 0;
    }
    other.endLoop();
    const QByteArray done = other.answer();
    EXPECT_TRUE(done == "done 0 0") << done.toStdString();
    EXPECT_GT(waits, 0) << "no round found the other process holding the lock";
    EXPECT_TRUE(stored("NetProxyLogin").startsWith(QStringLiteral("NetProxyLogin-")));
    EXPECT_EQ(stored("NetProxyServer"), QStringLiteral("this-200"));
    EXPECT_EQ(stored("LocaleId"), QStringLiteral("1031"));
}

// It stays stopped: a store's first read waits for it for as long as a lock
// may be held (here the test's second), then reads nothing and says so, and
// that store writes nothing, its save failing at once with the reason; no
// later step waits for it again. Once the other goes on, the next store reads
// the file and saves.
TEST(AProcessOfTheProgramThatStaysStopped, IsWaitedForOnceAndAStoreThatCouldNotReadWritesNothing)
{
    OwnConfigFolder own;
    own.write("[General]\nLocaleId=1031\n");
    const QString lock = own.file() + QStringLiteral(".save-lock");
    setWaitLimit(std::chrono::seconds(1));
    SettingsSaverProcess other;
    other.send("save NetProxyLogin other 4");
    ASSERT_TRUE(other.stoppedAt(4));
    takeNotices();
    int pauses = 0;
    {
        const AtEachPause counting([&pauses](const SHeldLock& held) {
            EXPECT_TRUE(held.byThisProgram && held.reading);
            ++pauses;
        });
        CAppSettings settings;
        EXPECT_GT(pauses, 0);
        const int firstReadsPauses = pauses;
        EXPECT_FALSE(settings.contains(QStringLiteral("LocaleId")));
        settings.setValue(QStringLiteral("NetProxyServer"), QStringLiteral("this"));
        EXPECT_FALSE(settings.commit());
        EXPECT_EQ(stored("LocaleId"), QString());
        EXPECT_FALSE(save("NetProxyServer", QStringLiteral("this too")));
        EXPECT_EQ(pauses, firstReadsPauses) << "a later step waited again";
    }
    setWaitLimit(std::chrono::milliseconds(0));
    const std::vector<SSettingsNotice> notices = takeNotices();
    ASSERT_EQ(notices.size(), 2u);
    EXPECT_EQ(notices[0], (SSettingsNotice{ENoticeKind::NotRead, own.file(), SErrorCode{1, 32}}));
    EXPECT_EQ(notices[1], (SSettingsNotice{ENoticeKind::LockNotTaken, lock, SErrorCode{1, 32}}));
    EXPECT_EQ(own.bytes(), QByteArray("[General]\nLocaleId=1031\n"));

    other.goOn();
    EXPECT_EQ(other.answer(), QByteArray("saved 1"));
    EXPECT_TRUE(save("NetProxyServer", QStringLiteral("again")));
    EXPECT_EQ(own.bytes(), QByteArray("[General]\nLocaleId=1031\nNetProxyLogin=other\nNetProxyServer=again\n"));
}

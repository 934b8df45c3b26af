/*
 * Exercises the locks, guarded values and events of the sync library with real threads. Exclusion
 * is probed from a second thread, because the locks are recursive and the owner's own tryLock
 * succeeds. The event tests count how often a wait asks its stop predicate, and those with a
 * helper thread use Asks to order the two threads without sleeping. Each test creates its own
 * objects, so no state passes between them.
 */
#include "foundation/errors/error_records.h"
#include "foundation/sync/sync.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <future>
#include <string>
#include <thread>
#include <vector>

using quarvel::sync::Event;
using quarvel::sync::ILockable;
using quarvel::sync::LockedFlag;
using quarvel::sync::LockedValue;
using quarvel::sync::Locker;
using quarvel::sync::ScopedLock;
using quarvel::sync::internal::SafeData;

namespace {

bool tryLockFromOtherThread(ILockable& lockable)
{
    // The async policy forces a new thread; a deferred call would run on the caller's thread
    // inside get, where a recursive lock is granted again. A lock that was obtained is released on
    // the thread that took it.
    return std::async(std::launch::async, [&lockable] {
        const bool got = lockable.tryLock();
        if (got)
            lockable.unlock();
        return got;
    }).get();
}

} // namespace

TEST(Locker, RecursiveOwnershipKeepsOtherThreadsOut)
{
    Locker locker;
    locker.lock();
    locker.lock();
    // A successful tryLock adds a level like lock does, so three levels are now held and three
    // unlocks must follow.
    EXPECT_TRUE(locker.tryLock()) << "the owner gets it again";
    locker.unlock();
    EXPECT_FALSE(tryLockFromOtherThread(locker));

    locker.unlock();
    EXPECT_FALSE(tryLockFromOtherThread(locker)) << "one level is still held";

    locker.unlock();
    EXPECT_TRUE(tryLockFromOtherThread(locker));
}

TEST(Locker, WaitingThreadGetsItOnlyAfterTheLastUnlock)
{
    Locker locker;
    locker.lock();
    locker.lock();
    std::atomic<bool> acquired{false};
    std::thread waiter([&] {
        locker.lock();
        acquired = true;
        locker.unlock();
    });
    // Gives the waiter time to block in lock. A slow waiter cannot make a correct lock fail here;
    // it only makes the check less telling.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    locker.unlock();
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_FALSE(acquired);
    locker.unlock();
    waiter.join();
    EXPECT_TRUE(acquired);
}

TEST(Locker, NestedLockingUnderContentionLosesNoUpdate)
{
    Locker locker;
    long counter = 0;
    constexpr int threads = 6;
    constexpr int rounds = 20000;
    std::vector<std::thread> workers;
    for (int t = 0; t < threads; ++t) {
        workers.emplace_back([&] {
            for (int i = 0; i < rounds; ++i) {
                // Two guards on one lock make each round go through nested locking and release by
                // scope.
                ScopedLock outer(&locker);
                ScopedLock inner(&locker);
                // Reading and writing in separate steps means that two threads inside at once
                // could overwrite each other's increment. The expected total is 6 * 20000 =
                // 120000.
                const long seen = counter;
                counter = seen + 1;
            }
        });
    }
    for (auto& worker : workers)
        worker.join();
    EXPECT_EQ(counter, long{threads} * rounds);
}

TEST(ScopedLock, HoldsForTheScopeAndIgnoresNull)
{
    Locker locker;
    {
        ScopedLock guard(&locker);
        EXPECT_FALSE(tryLockFromOtherThread(locker));
    }
    EXPECT_TRUE(tryLockFromOtherThread(locker));
    // Neither constructing nor destroying a guard without a lock may touch anything.
    ScopedLock nothing(nullptr);
}

TEST(SafeData, ConcurrentReadsSeeWholeValues)
{
    SafeData<Locker, std::string> data;
    // The two values differ in both length and letter, so a mixture of them equals neither and is
    // counted as torn.
    const std::string first(4096, 'a');
    const std::string second(8192, 'b');
    data.set(first);
    std::atomic<bool> done{false};
    std::thread writer([&] {
        for (int i = 0; i < 5000; ++i)
            data.set(i % 2 ? first : second);
        done = true;
    });
    int torn = 0;
    while (!done) {
        const std::string seen = data.get();
        if (seen != first && seen != second)
            ++torn;
    }
    writer.join();
    EXPECT_EQ(torn, 0);
}

TEST(SafeData, InPlaceWorkUnderItsOwnLock)
{
    SafeData<std::vector<int>> data;
    {
        // The data object is itself the lockable, so one guard covers several steps on value().
        ScopedLock guard(&data);
        data.value().push_back(1);
        data.value().push_back(2);
        // get takes the lock again on the same thread, which works only because the default lock
        // is recursive.
        EXPECT_EQ(data.get().size(), 2u) << "get under a held lock must not block";
        EXPECT_FALSE(tryLockFromOtherThread(data));
    }
    EXPECT_TRUE(tryLockFromOtherThread(data));

    data.set(data.value());
    EXPECT_EQ(data.get(), (std::vector<int>{1, 2})) << "assigning the value to itself";
}

// Of many threads that claim one clear flag at once, exactly one gets it.
TEST(SafeData, SetIfClearLetsOneClaimantThrough)
{
    // One round may happen to run the claimants one after another; repeating it makes a real
    // collision more likely.
    for (int round = 0; round < 20; ++round) {
        quarvel::sync::internal::SafeData<quarvel::sync::Locker, bool> running;
        running.set(false);
        std::atomic<int> claimed{0};
        std::vector<std::thread> claimants;
        for (int i = 0; i < 8; ++i)
            claimants.emplace_back([&] {
                if (quarvel::sync::internal::setIfClear(running))
                    ++claimed;
            });
        for (auto& t : claimants)
            t.join();
        EXPECT_EQ(claimed, 1);
        EXPECT_TRUE(running.get());
        // The flag stays set after the winning claim, so a later claim is refused as well.
        EXPECT_FALSE(quarvel::sync::internal::setIfClear(running));
    }
}

TEST(LockedValue, StartsWithItsInitialValueAndShowsWritesToOtherThreads)
{
    LockedFlag stop;
    EXPECT_FALSE(stop.get());
    LockedValue<SErrorCode> last;
    EXPECT_EQ(last.get(), (SErrorCode{0, 0}));
    LockedValue<float> progress(0.5f);
    EXPECT_EQ(progress.get(), 0.5f);

    std::thread([&] {
        stop.set(true);
        last.set({5, 8});
    }).join();
    EXPECT_TRUE(stop.get());
    EXPECT_EQ(last.get(), (SErrorCode{5, 8}));
}

TEST(Event, SignalledEventReturnsAtOnceWithoutAskingToStop)
{
    Event event;
    event.set();
    int asked = 0;
    // The comma expression counts the call and then answers false, meaning "do not stop". The
    // count of 0 shows that a set event is noticed before the predicate is asked.
    EXPECT_TRUE(event.waitFor(10000, [&] { return ++asked, false; }));
    EXPECT_EQ(asked, 0);
    EXPECT_TRUE(event.waitFor(0, [] { return false; })) << "stays set";
}

TEST(Event, UnsignalledWaitEndsWithoutSignal)
{
    struct Case {
        const char* name;
        std::uint32_t ms;
        bool stop;
        int expectedAsks;
    };
    // A wait that runs out asks once before sleeping and once afterwards, hence 2. A predicate
    // that answers true at the first question ends the wait there, hence 1, long before the 10000
    // ms are over.
    const Case cases[] = {
        {"zero time-out asks before and after the wait", 0, false, 2},
        {"time-out passes", 30, false, 2},
        {"stop ends the wait at once", 10000, true, 1},
    };
    for (const Case& c : cases) {
        Event event;
        int asked = 0;
        const auto begin = std::chrono::steady_clock::now();
        EXPECT_FALSE(event.waitFor(c.ms, [&] { return ++asked, c.stop; })) << c.name;
        EXPECT_EQ(asked, c.expectedAsks) << c.name;
        // Only a minimum duration is checked, since scheduling can lengthen a wait. The stopped
        // case is left out because it returns before its time-out.
        if (!c.stop) {
            EXPECT_GE(std::chrono::steady_clock::now() - begin, std::chrono::milliseconds(c.ms)) << c.name;
        }
    }
}

TEST(Event, ResetEventBlocksAgain)
{
    Event event;
    event.set();
    event.reset();
    EXPECT_FALSE(event.waitFor(0, [] { return false; }));
}

// Counts the waiter's calls of its stop predicate and lets a helper thread
// wait for the n-th. The predicate runs while the waiter holds the event's
// mutex, so a set or reset that follows cannot run before the waiter sleeps:
// no wake-up is lost and no sleep is needed.
class Asks {
public:
    void ask()
    {
        {
            std::lock_guard<std::mutex> guard(m_mutex);
            ++m_count;
        }
        m_changed.notify_all();
    }

    void awaitAsk(int n)
    {
        std::unique_lock<std::mutex> guard(m_mutex);
        // The condition is "at least n", so a call that comes after the n-th ask returns at once,
        // and a spurious wake-up just waits again.
        m_changed.wait(guard, [&] { return m_count >= n; });
    }

    int count()
    {
        std::lock_guard<std::mutex> guard(m_mutex);
        return m_count;
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    int m_count = 0;
};

TEST(Event, SetFromAnotherThreadEndsTheWait)
{
    Event event;
    Asks asks;
    std::thread helper([&] {
        asks.awaitAsk(1);
        event.set();
    });
    // The predicate never asks to stop, so only the set can give true; the 10000 ms keep a broken
    // event from hanging the test.
    EXPECT_TRUE(event.waitFor(10000, [&] { return asks.ask(), false; }));
    helper.join();
}

TEST(Event, ResetFromAnotherThreadWakesTheWaiterWhichWaitsOn)
{
    Event event;
    Asks asks;
    std::thread helper([&] {
        asks.awaitAsk(1);
        event.reset();
        // Setting the event only after the second ask proves that the waiter woke from the reset
        // and did not return.
        asks.awaitAsk(2);
        event.set();
    });
    EXPECT_TRUE(event.waitFor(10000, [&] { return asks.ask(), false; }));
    helper.join();
    // Spurious wake-ups may add further asks, so the count is a minimum.
    EXPECT_GE(asks.count(), 2) << "the reset woke the waiter, which asked again and kept waiting";
}

TEST(Event, StopAnsweredAfterAWakeUpEndsTheWait)
{
    Event event;
    Asks asks;
    std::atomic<bool> stop{false};
    std::thread helper([&] {
        asks.awaitAsk(1);
        // Must come before the reset: the waiter woken by it asks again and has to find true. In
        // the other order it could read false and sleep until the time-out.
        stop = true;
        event.reset();
    });
    EXPECT_FALSE(event.waitFor(10000, [&] { return asks.ask(), stop.load(); }));
    helper.join();
}

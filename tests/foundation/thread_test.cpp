/*
 * Checks the life of a Thread: it is given a body with setRunnable(), started, waited for and
 * asked for its result, and may then be started again. Most tests need to know exactly where the
 * body stands, so GatedBody signals when it has been entered and then blocks until the test
 * releases it. QuickBody returns at once and turns the start parameter into its result. Bodies are
 * declared before the thread that runs them, so the thread, whose destructor waits for the body,
 * is destroyed first.
 */
#include "foundation/errors/error_records.h"
#include "foundation/sync/thread.h"
#include "support/repeating_thread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <memory>
#include <stdexcept>
#include <thread>
#include <vector>

using quarvel::thread::IRunnable;
using quarvel::thread::IThread;
using quarvel::thread::Thread;

namespace {

constexpr SErrorCode NoRunnable{5, 300};
constexpr SErrorCode AlreadyRunning{5, 8};
constexpr SErrorCode Success{0, 0};

// A body that runs until the test releases it, and records what it was given.
class GatedBody : public IRunnable {
public:
    explicit GatedBody(SErrorCode result = {5, 42}) : m_result(result) {}

    // What the body saw is stored before entered is signalled. A test that has waited on entered
    // can therefore read resultAtEntry, which is not atomic, without racing the body.
    SErrorCode run(std::uint32_t taskId, std::int64_t parameter) override
    {
        seenTaskId = taskId;
        seenParameter = parameter;
        if (watched)
            resultAtEntry = watched->lastResult();
        entered.set_value();
        // A promise gives out its future and takes its value only once, so each GatedBody can
        // serve a single run. Tests that start a thread again switch to another body.
        release.get_future().wait();
        if (throwInstead)
            throw std::runtime_error("body failed");
        return m_result;
    }

    std::promise<void> entered;
    // May be set before the body gets here, even before the thread is started: the promise keeps
    // the value and the wait then returns at once.
    std::promise<void> release;
    std::atomic<std::uint32_t> seenTaskId{0};
    std::atomic<std::int64_t> seenParameter{-1};
    // Set this before start(), as the body reads it on its own thread without a lock.
    IThread* watched = nullptr;
    SErrorCode resultAtEntry{-1, -1};
    bool throwInstead = false;

private:
    SErrorCode m_result;
};

// Makes each run recognisable by its result: start(9) ends with {5, 9}.
class QuickBody : public IRunnable {
public:
    SErrorCode run(std::uint32_t, std::int64_t parameter) override
    {
        return {5, static_cast<std::int32_t>(parameter)};
    }
};

} // namespace

TEST(Thread, NewThreadHasNoTask)
{
    Thread thread;
    EXPECT_EQ(thread.taskId(), 1u);
    EXPECT_FALSE(thread.isRunning());
    EXPECT_EQ(thread.lastResult(), Success);
    EXPECT_EQ(thread.reserved(), 0u);
    EXPECT_EQ(thread.customValue(), 0);
    EXPECT_EQ(thread.waitFor(0), IThread::NoTask);
    // The long timeout must not be used up: with no task there is nothing to wait for.
    EXPECT_EQ(thread.waitFor(10000), IThread::NoTask);
    EXPECT_EQ(thread.wait(), IThread::NoTask);
}

// A refused start must not count as a task, so wait() still answers NoTask afterwards.
TEST(Thread, StartWithoutRunnableIsRefused)
{
    Thread thread;
    EXPECT_EQ(thread.start(), NoRunnable);
    EXPECT_FALSE(thread.isRunning());
    EXPECT_EQ(thread.wait(), IThread::NoTask);
}

TEST(Thread, RunKeepsTheBodysResult)
{
    GatedBody body;
    Thread thread;
    thread.setRunnable(&body);
    ASSERT_EQ(thread.start(77), Success);
    body.entered.get_future().wait();

    EXPECT_TRUE(thread.isRunning());
    // The refused second start must not touch the running task: its parameter is still 77 when
    // checked below, not the 0 that a plain start() passes.
    EXPECT_EQ(thread.start(), AlreadyRunning);
    EXPECT_EQ(thread.waitFor(0), IThread::TimedOut);
    EXPECT_EQ(thread.waitFor(10), IThread::TimedOut);
    EXPECT_EQ(thread.lastResult(), Success) << "no result while the body runs";

    body.release.set_value();
    EXPECT_EQ(thread.wait(), IThread::Finished);
    EXPECT_FALSE(thread.isRunning());
    EXPECT_EQ(thread.lastResult(), (SErrorCode{5, 42}));
    // No id was set, so the body is given the default, 1.
    EXPECT_EQ(body.seenTaskId, 1u);
    EXPECT_EQ(body.seenParameter, 77);
    EXPECT_EQ(thread.waitFor(0), IThread::Finished) << "stays finished";
}

TEST(Thread, RestartClearsTheLastResultBeforeTheBodyRuns)
{
    QuickBody quick;
    Thread thread;
    thread.setRunnable(&quick);
    ASSERT_EQ(thread.start(9), Success);
    ASSERT_EQ(thread.wait(), IThread::Finished);
    ASSERT_EQ(thread.lastResult(), (SErrorCode{5, 9}));

    GatedBody body;
    // Lets the body itself read lastResult() on entry. It must find {0, 0}; if the old result were
    // cleared only at the end of the run, it would find {5, 9}.
    body.watched = &thread;
    thread.setRunnable(&body);
    ASSERT_EQ(thread.start(), Success);
    body.entered.get_future().wait();
    EXPECT_EQ(body.resultAtEntry, Success);
    EXPECT_EQ(body.seenParameter, 0) << "start() passes 0";
    body.release.set_value();
    EXPECT_EQ(thread.wait(), IThread::Finished);
}

TEST(Thread, ThrowingBodyEndsWithAnErrorAndNotRunning)
{
    GatedBody body;
    body.throwInstead = true;
    Thread thread;
    thread.setRunnable(&body);
    ASSERT_EQ(thread.start(), Success);
    // Released without waiting for entered: the body checks throwInstead only after the gate, so
    // it raises whenever it arrives.
    body.release.set_value();
    EXPECT_EQ(thread.wait(), IThread::Finished);
    EXPECT_FALSE(thread.isRunning());
    const SErrorCode result = thread.lastResult();
    EXPECT_FALSE(quarvel::err::isOk(result));
    EXPECT_EQ(result, (SErrorCode{5, quarvel::thread::BodyRaised}));

    QuickBody quick;
    thread.setRunnable(&quick);
    EXPECT_EQ(thread.start(3), Success) << "the thread can be started again";
    EXPECT_EQ(thread.wait(), IThread::Finished);
    EXPECT_EQ(thread.lastResult(), (SErrorCode{5, 3}));
}

namespace {

// Holds the body's read of the task id until the test opens the gate.
class GatedTaskIdThread : public Thread {
public:
    // Calls from the thread that created the object pass straight through, so the test and start()
    // are not held up. A call from another thread waits for the gate, which therefore has to be
    // assigned before start().
    std::uint32_t taskId() override
    {
        if (std::this_thread::get_id() != owner)
            gate.wait();
        return Thread::taskId();
    }

    std::thread::id owner = std::this_thread::get_id();
    std::shared_future<void> gate;
};

} // namespace

// The owner hears of each end without waiting for it: once a task, after the
// thread has stopped answering that it runs (a start made then is taken), also
// for a body that raised.
TEST(Thread, EndNoticeComesOncePerTaskWhenItIsNoLongerRunning)
{
    GatedBody raising;
    raising.throwInstead = true;
    // Released in advance, so this body runs straight through to its exception.
    raising.release.set_value();
    QuickBody quick;
    Thread thread;
    std::vector<bool> runningWhenTold;
    thread.setEndNotice([&] { runningWhenTold.push_back(thread.isRunning()); });
    for (IRunnable* body : {static_cast<IRunnable*>(&quick), static_cast<IRunnable*>(&raising)}) {
        thread.setRunnable(body);
        ASSERT_EQ(thread.start(), Success);
        ASSERT_EQ(thread.wait(), IThread::Finished);
    }
    // Two entries mean one notice for each task, and false in both means that isRunning() had
    // already changed when the notice came.
    EXPECT_EQ(runningWhenTold, (std::vector<bool>{false, false}));
}

TEST(Thread, TaskIdIsReadWhenTheBodyRuns)
{
    std::promise<void> open;
    GatedBody body;
    body.release.set_value();
    GatedTaskIdThread thread;
    thread.gate = open.get_future().share();
    thread.setTaskId(100);
    thread.setRunnable(&body);
    ASSERT_EQ(thread.start(), Success);
    // The body is still held at the gate, so it must see 7. If start() copied the id, it would see
    // 100.
    thread.setTaskId(7);
    open.set_value();
    EXPECT_EQ(thread.wait(), IThread::Finished);
    EXPECT_EQ(body.seenTaskId, 7u);
}

TEST(Thread, CustomValueIsStoredOnly)
{
    Thread thread;
    thread.setCustomValue(-12);
    EXPECT_EQ(thread.customValue(), -12);
}

TEST(Thread, DestroyingWaitsForTheBody)
{
    GatedBody body;
    std::atomic<bool> bodyReturned{false};
    // Wraps the gated body to raise a flag once that body has returned, which the body alone
    // cannot show.
    struct Watch : IRunnable {
        GatedBody& inner;
        std::atomic<bool>& returned;
        Watch(GatedBody& b, std::atomic<bool>& r) : inner(b), returned(r) {}
        SErrorCode run(std::uint32_t id, std::int64_t p) override
        {
            const SErrorCode result = inner.run(id, p);
            returned = true;
            return result;
        }
    } watch(body, bodyReturned);

    auto thread = std::make_unique<Thread>();
    thread->setRunnable(&watch);
    ASSERT_EQ(thread->start(), Success);
    body.entered.get_future().wait();
    // Releases the body from a second thread, since the test thread is blocked in the destructor
    // by then. The delay gives reset() time to get there first; a destructor that did not wait
    // would find the flag still false.
    std::thread releaser([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        body.release.set_value();
    });
    thread.reset();
    EXPECT_TRUE(bodyReturned);
    releaser.join();
}

TEST(Thread, SeveralThreadsRunAtOnce)
{
    constexpr int count = 4;
    GatedBody bodies[count];
    Thread threads[count];
    int started = 0;
    for (; started < count; ++started) {
        // Ids run from 1 and parameters from 0, so thread 0 gets id 1 and parameter 0. Values that
        // were swapped or passed to the wrong thread would show.
        threads[started].setTaskId(static_cast<std::uint32_t>(started + 1));
        threads[started].setRunnable(&bodies[started]);
        if (threads[started].start(started) != Success)
            break;
    }
    // Those that did start are still released when one did not: the threads'
    // ends would otherwise wait for their bodies for ever.
    EXPECT_EQ(started, count) << "a thread did not start";
    // Every body has started before any is released: they run side by side.
    for (int i = 0; i < started; ++i)
        bodies[i].entered.get_future().wait();
    for (int i = 0; i < started; ++i)
        bodies[i].release.set_value();
    for (int i = 0; i < started; ++i) {
        EXPECT_EQ(threads[i].wait(), IThread::Finished);
        EXPECT_EQ(bodies[i].seenTaskId, static_cast<std::uint32_t>(i + 1));
        EXPECT_EQ(bodies[i].seenParameter, i);
    }
}

// Waiting is open to any thread: several waiters on one task, and a waiter
// that keeps waiting while the owner starts task after task, each read the
// handle the start replaces only through a copy of their own.
TEST(Thread, WaitsFromOtherThreadsAreSafe)
{
    GatedBody gated;
    Thread thread;
    thread.setRunnable(&gated);
    ASSERT_EQ(thread.start(), Success);
    gated.entered.get_future().wait();
    std::vector<std::future<std::uint32_t>> waiters;
    for (int i = 0; i < 4; ++i)
        waiters.push_back(std::async(std::launch::async, [&thread] { return thread.wait(); }));
    // Each waiter must still be blocked after 50 ms, which shows that none returns before the body
    // ends.
    for (auto& waiter : waiters)
        EXPECT_EQ(waiter.wait_for(std::chrono::milliseconds(50)), std::future_status::timeout);
    gated.release.set_value();
    for (auto& waiter : waiters)
        EXPECT_EQ(waiter.get(), IThread::Finished);

    QuickBody quick;
    thread.setRunnable(&quick);
    // Each wait may time out or find a finished task, depending on where the starts below stand.
    // NoTask would be wrong, because this thread object has already had a task.
    brevinor::test::RepeatingThread waiter([&] { EXPECT_NE(thread.waitFor(1), IThread::NoTask); });
    for (int i = 0; i < 500; ++i) {
        ASSERT_EQ(thread.start(i), Success);
        EXPECT_EQ(thread.wait(), IThread::Finished);
        // Every round has its own result, {5, i}, so one left over from the round before would be
        // noticed.
        EXPECT_EQ(thread.lastResult(), (SErrorCode{5, i}));
    }
}

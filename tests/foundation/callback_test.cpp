/*
 * Checks what a CallbackHolder promises: the order of calls, the skipped sender, changes and
 * nested notifications during a call, exceptions, and use from several threads. The fixture's
 * recorders write their names into one log, and calls() takes that log and empties it, so a check
 * sees only what happened since the one before. The holder does not own its callbacks, so whoever
 * registers one has to keep it alive.
 */
#include "foundation/sync/callback.h"
#include "foundation/errors/error_records.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <tuple>
#include <utility>
#include <vector>

using quarvel::callback::CallbackHolder;
using quarvel::callback::ICallback;

namespace {

using LocaleChange = std::tuple<std::string, std::string, long>;

constexpr SErrorCode Success{0, 0};
constexpr SErrorCode NullPointer{5, 6};

// Records each call into a shared log by name; an optional action runs inside
// the call to change the collection while it notifies.
class Recorder : public ICallback<LocaleChange> {
public:
    Recorder(std::string name, std::vector<std::string>& log) : m_name(std::move(name)), m_log(log) {}
    ~Recorder() override { destroyed = true; }

    void call(const LocaleChange& value) override
    {
        // Logged before the action runs, so the entries of a nested notification follow this one
        // and an action that throws still leaves its trace.
        m_log.push_back(m_name);
        last = value;
        if (action)
            action();
    }

    std::function<void()> action;
    LocaleChange last;
    bool destroyed = false;

private:
    std::string m_name;
    std::vector<std::string>& m_log;
};

class CallbackHolderTest : public ::testing::Test {
protected:
    std::vector<std::string> calls() { return std::exchange(log, {}); }
    void notify(ICallback<LocaleChange>* except = nullptr) { holder.notify(except, {"de", "AT", 3}); }

    // Members are destroyed in reverse order. The log comes first because the recorders refer to
    // it, and the holder comes last so that it goes before the callbacks it points to.
    std::vector<std::string> log;
    Recorder a{"a", log};
    Recorder b{"b", log};
    Recorder c{"c", log};
    CallbackHolder<LocaleChange> holder;
};

using Names = std::vector<std::string>;

} // namespace

TEST_F(CallbackHolderTest, NullPointersAreRefusedAndUnknownOnesIgnored)
{
    EXPECT_EQ(holder.add(nullptr), NullPointer);
    EXPECT_EQ(holder.remove(nullptr), NullPointer);
    EXPECT_EQ(holder.remove(&a), Success);
    notify();
    EXPECT_EQ(calls(), Names{}) << "an empty collection calls nobody";
}

TEST_F(CallbackHolderTest, EachCallbackOnceInRegistrationOrder)
{
    EXPECT_EQ(holder.add(&b), Success);
    EXPECT_EQ(holder.add(&a), Success);
    // Adding b a second time succeeds, but neither doubles its calls nor moves it behind a.
    EXPECT_EQ(holder.add(&b), Success);
    notify();
    EXPECT_EQ(calls(), (Names{"b", "a"}));
    EXPECT_EQ(a.last, (LocaleChange{"de", "AT", 3}));

    EXPECT_EQ(holder.remove(&b), Success);
    EXPECT_EQ(holder.add(&b), Success);
    notify();
    EXPECT_EQ(calls(), (Names{"a", "b"})) << "added again, it comes last";

    EXPECT_EQ(holder.clear(), Success);
    notify();
    EXPECT_EQ(calls(), Names{});
}

TEST_F(CallbackHolderTest, NotifySkipsOnlyTheSender)
{
    Recorder stranger("stranger", log);
    struct Case {
        ICallback<LocaleChange>* except;
        Names expected;
    };
    // A sender that is not registered matches nobody, so all three are called, just as with null.
    const Case cases[] = {
        {&b, {"a", "c"}},
        {nullptr, {"a", "b", "c"}},
        {&stranger, {"a", "b", "c"}},
    };
    holder.add(&a);
    holder.add(&b);
    holder.add(&c);
    for (const Case& test : cases) {
        notify(test.except);
        EXPECT_EQ(calls(), test.expected);
    }
}

// notify behaves as if it walked the list as it stood at its start: c is still called after a has
// removed it. A callback removed during a notification must therefore stay alive until that
// notification ends.
TEST_F(CallbackHolderTest, ChangesDuringANotificationTakeEffectWithTheNext)
{
    struct Case {
        const char* name;
        std::function<void()> actionOfA;
        Names during;
        Names next;
    };
    Recorder d("d", log);
    const Case cases[] = {
        {"a removes itself", [&] { holder.remove(&a); }, {"a", "b", "c"}, {"b", "c"}},
        {"a removes a later one", [&] { holder.remove(&c); }, {"a", "b", "c"}, {"a", "b"}},
        {"a clears", [&] { holder.clear(); }, {"a", "b", "c"}, {}},
        {"a adds one", [&] { holder.add(&d); }, {"a", "b", "c"}, {"a", "b", "c", "d"}},
    };
    for (const Case& test : cases) {
        // The case before has changed the collection, so each one starts again from a, b and c.
        holder.clear();
        holder.add(&a);
        holder.add(&b);
        holder.add(&c);
        a.action = test.actionOfA;
        notify();
        EXPECT_EQ(calls(), test.during) << test.name;
        // With its action gone, a changes nothing more, and the second round shows the list the
        // first one left behind.
        a.action = nullptr;
        notify();
        EXPECT_EQ(calls(), test.next) << test.name;
    }
}

// The outer round calls a, whose action starts an inner round that skips a and calls b; then the
// outer round reaches b itself, giving a, b, b. A non-recursive lock held across the calls would
// hang here.
TEST_F(CallbackHolderTest, CallbackMayNotifyTheSameCollection)
{
    holder.add(&a);
    holder.add(&b);
    bool nested = false;
    a.action = [&] {
        if (!nested) {
            nested = true;
            notify(&a);
        }
    };
    notify();
    EXPECT_EQ(calls(), (Names{"a", "b", "b"}));
}

TEST_F(CallbackHolderTest, ExceptionOfACallbackEndsTheNotification)
{
    holder.add(&a);
    holder.add(&b);
    a.action = [] { throw std::runtime_error("callback failed"); };
    // The exception passes through notify to its caller, and b, next in line, is not called.
    EXPECT_THROW(notify(), std::runtime_error);
    EXPECT_EQ(calls(), Names{"a"});
    a.action = nullptr;
    notify();
    EXPECT_EQ(calls(), (Names{"a", "b"})) << "the collection is still usable";
}

TEST(CallbackHolder, DestroyingLeavesTheCallbacksAlone)
{
    std::vector<std::string> log;
    Recorder a("a", log);
    {
        CallbackHolder<LocaleChange> holder;
        holder.add(&a);
    }
    EXPECT_FALSE(a.destroyed);
    // The holder is gone by now; calling the recorder shows that it still works without it.
    a.call({});
    EXPECT_EQ(log, Names{"a"});
}

namespace {

class Counter : public ICallback<int> {
public:
    void call(const int& value) override { total += value; }
    // Atomic because several notifying threads may be inside call on the same object at once.
    std::atomic<long> total{0};
};

} // namespace

TEST(CallbackHolder, ConcurrentNotifyAndRegistration)
{
    CallbackHolder<int> holder;
    Counter steady;
    Counter coming;
    holder.add(&steady);
    constexpr int notifiers = 4;
    constexpr int rounds = 5000;
    std::vector<std::thread> threads;
    for (int t = 0; t < notifiers; ++t) {
        threads.emplace_back([&] {
            for (int i = 0; i < rounds; ++i)
                holder.notify(nullptr, 1);
        });
    }
    // Adds and removes the second counter while the other threads notify, so the list changes
    // under running notifications.
    threads.emplace_back([&] {
        for (int i = 0; i < rounds; ++i) {
            holder.add(&coming);
            holder.remove(&coming);
        }
    });
    // Joining comes before the totals are read and before the holder and the counters go out of
    // scope, as the threads use them by reference.
    for (auto& thread : threads)
        thread.join();
    // steady is registered throughout and must get exactly 4 * 5000 = 20000 calls. coming is
    // registered only at times, so its total depends on timing and has just an upper bound: one
    // call for each notify.
    EXPECT_EQ(steady.total, long{notifiers} * rounds);
    EXPECT_LE(coming.total, long{notifiers} * rounds);
}

/*
 * Follows log lines from the maker functions to the appenders. A maker returns a record, streaming
 * fills it, and ending the record hands the line to its sender, which passes it to the enabled
 * appenders in id order. Most tests share one process-wide, reference-counted sender, which the
 * fixture drops before and after each test so that no level or appender leaks between them. A line
 * is readable in the recorder only after its record has ended, so records are temporaries or sit
 * in their own blocks.
 */
#include "foundation/log/logger.h"
#include "logger_doubles.h"
#include "platform/local_time.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <string>
#include <sys/syscall.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace lg = quarvel::logger;
using quarvel::test::FreshSender;
using quarvel::test::RecordingAppender;

TEST(LoggerLevels, TableHasFiveLetterShortNamesInLevelOrder)
{
    struct Row {
        int level;
        const char* shortName;
        const char* longName;
    };
    const Row expected[] = {
        {0, "OFFFF", "OFF"},  {1, "FATAL", "FATAL"},       {2, "ERROR", "ERROR"}, {3, "WARNG", "WARNING"},
        {4, "INFRM", "INFORMATION"}, {5, "DEBUG", "DEBUG"}, {6, "TRACE", "TRACE"},
    };
    // Must stop the test on failure: the loop uses this count to index `expected`, which has seven
    // rows.
    ASSERT_EQ(lg::logLevelCount, 7);
    for (int i = 0; i < lg::logLevelCount; ++i) {
        EXPECT_EQ(lg::logLevelNames[i].level, expected[i].level);
        EXPECT_STREQ(lg::logLevelNames[i].shortName, expected[i].shortName);
        EXPECT_STREQ(lg::logLevelNames[i].longName, expected[i].longName);
        // The short name is what a formatted line shows in its level bracket, so equal lengths
        // keep the columns aligned.
        EXPECT_EQ(std::strlen(lg::logLevelNames[i].shortName), 5u);
    }
    // The two values just outside the valid range 0 to 6 give null, not a neighbouring row.
    EXPECT_EQ(lg::findLogLevel(-1), nullptr);
    EXPECT_EQ(lg::findLogLevel(7), nullptr);
}

using LoggerSender = FreshSender;

TEST_F(LoggerSender, EachMakerIsSentOnlyUpToTheMaximumLevel)
{
    using Maker = lg::internal::LogRec<char> (*)(lg::internal::ILogSenderBase<char>*, const std::string&);
    const struct {
        const char* name;
        Maker make;
    } makers[] = {{"E", lg::logError}, {"I", lg::logInformation}, {"D", lg::logDebug}, {"T", lg::logTrace}};
    // Which of ERROR, INFORMATION, DEBUG, TRACE reach the appender at each maximum level.
    const struct {
        lg::ELogLevel max;
        const char* sent;
    } cases[] = {
        {lg::Off, ""}, {lg::Fatal, ""}, {lg::Error, "E"}, {lg::Warning, "E"},
        {lg::Information, "EI"}, {lg::Debug, "EID"}, {lg::Trace, "EIDT"},
    };
    // The recorder is added once, since a second add with the same id would be refused. Only the
    // maximum level changes per case.
    Sender* sender = senderWithRecorder(lg::Off);
    for (const auto& c : cases) {
        Sender::setMaxLevel(c.max);
        // Each record is a temporary that ends with its statement, so every line has been sent
        // before the texts are read below.
        for (const auto& maker : makers)
            maker.make(sender, "levels") << maker.name;
        std::string sent;
        // Joins the one-letter texts in sending order. At Information (4), Error (2) and
        // Information pass while Debug (5) and Trace (6) do not, which gives "EI".
        for (const auto& text : recorder.texts())
            sent += text;
        EXPECT_EQ(sent, c.sent) << "max level " << c.max;
        // Without this the next case would also count the letters of this one.
        recorder.clear();
    }
}

TEST_F(LoggerSender, LevelZeroIsNeverEnabled)
{
    // Off is 0, so a plain "level <= maximum" test would let it through at every maximum. It needs
    // its own exclusion.
    Sender* sender = Sender::instance();
    for (const lg::ELogLevel max : {lg::Off, lg::Debug, lg::Trace}) {
        Sender::setMaxLevel(max);
        EXPECT_FALSE(sender->isEnabled(lg::Off));
    }
    // The maximum itself is included: with Debug (5), levels 1 and 5 pass and 6 does not.
    Sender::setMaxLevel(lg::Debug);
    EXPECT_TRUE(sender->isEnabled(lg::Fatal));
    EXPECT_TRUE(sender->isEnabled(lg::Debug));
    EXPECT_FALSE(sender->isEnabled(lg::Trace));
}

TEST_F(LoggerSender, TagOnlyMakersUseTheProcessWideSender)
{
    // The returned pointer is not needed, because the makers below take only a tag and find the
    // same instance themselves.
    senderWithRecorder(lg::Debug);
    lg::logError("mainwindow") << "e";
    lg::logInformation("options") << "i";
    lg::logDebug("calculateHash") << "d";
    lg::logTrace("getHashCalculator") << "t";
    const auto lines = recorder.lines();
    // Four records were made, but Trace (6) lies above the maximum Debug (5). The assertion also
    // protects the indexing that follows.
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0].tag, "mainwindow");
    EXPECT_EQ(lines[0].level, lg::Error);
    EXPECT_EQ(lines[1].tag, "options");
    EXPECT_EQ(lines[1].level, lg::Information);
    EXPECT_EQ(lines[2].tag, "calculateHash");
    EXPECT_EQ(lines[2].level, lg::Debug);
    EXPECT_EQ(lines[2].text, "d");
}

TEST_F(LoggerSender, LineCarriesIdsOfTheBuildingThreadAndTheTimeOfSending)
{
    Sender* sender = senderWithRecorder(lg::Trace);
    // Taken with the same clock and conversion as `after`, so the line's time must fall between
    // the two. Equality is allowed because all three may share one millisecond.
    const std::uint64_t before = quarvel::platform::toFileTime(quarvel::platform::localTimeNow());
    std::uint32_t builder = 0;
    std::thread([&] {
        // Read inside the worker, because gettid names the calling thread. The join below makes
        // the value visible to the main thread before it is compared.
        builder = static_cast<std::uint32_t>(::syscall(SYS_gettid));
        lg::logTrace(sender, "worker") << "from a thread";
    }).join();
    const std::uint64_t after = quarvel::platform::toFileTime(quarvel::platform::localTimeNow());
    const auto lines = recorder.lines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].processId, static_cast<std::uint32_t>(::getpid()));
    EXPECT_EQ(lines[0].threadId, builder);
    // Shows that the two threads really have different ids, so the check above could not pass with
    // the id of the testing thread.
    EXPECT_NE(lines[0].threadId, static_cast<std::uint32_t>(::syscall(SYS_gettid)));
    EXPECT_GE(lines[0].time, before);
    EXPECT_LE(lines[0].time, after);
    EXPECT_EQ(lines[0].time % 10'000, 0u); // millisecond precision
    EXPECT_EQ(lines[0].extra, 0u);
}

TEST_F(LoggerSender, ReleaseInstanceDestroysTheSenderWithItsAppenders)
{
    EXPECT_EQ(Sender::releaseInstance(), 0u); // none exists: nothing is created

    bool destroyed = false;
    Sender* sender = Sender::instance();
    Sender::setMaxLevel(lg::Trace);
    // Allocated with new and marked for deletion on removal, so the collection destroys it.
    // `destroyed` lives on this stack frame and must outlast the sender.
    ASSERT_TRUE(quarvel::err::isOk(sender->appenders.add(new RecordingAppender(7, true, &destroyed))));
    // One reference comes from instance() and one from this call, so it takes two releases to
    // reach zero: the first returns 1 and leaves the appender alive, the second returns 0 and
    // destroys it.
    EXPECT_EQ(sender->addRef(), 2u);
    EXPECT_EQ(Sender::releaseInstance(), 1u);
    EXPECT_FALSE(destroyed);
    EXPECT_EQ(Sender::releaseInstance(), 0u);
    EXPECT_TRUE(destroyed);

    Sender* fresh = Sender::instance();
    // The Trace maximum set on the old sender is gone. A new one refuses even Fatal, the lowest
    // level that can be enabled.
    EXPECT_FALSE(fresh->isEnabled(lg::Fatal));
}

TEST_F(LoggerSender, RecordKeepsTheSenderAliveUntilItIsSent)
{
    Sender* sender = senderWithRecorder(lg::Error);
    {
        // A named record, unlike a temporary, stays open across the release below.
        auto record = lg::logError(sender, "late");
        record << "after release";
        EXPECT_EQ(Sender::releaseInstance(), 1u); // the record's reference remains
    }
    // `sender` must not be used from here on, since it went with the record. The recorder is a
    // fixture member that is not deleted on removal, so its lines can still be read.
    EXPECT_EQ(recorder.texts(), std::vector<std::string>{"after release"});
    EXPECT_EQ(Sender::releaseInstance(), 0u); // the record's release destroyed it
}

using LoggerRecord = FreshSender;

TEST_F(LoggerRecord, ValuesPrintAsTheirTypes)
{
    Sender* sender = senderWithRecorder(lg::Trace);
    struct Case {
        const char* expected;
        // A plain function pointer is enough because none of the lambdas captures anything.
        void (*stream)(lg::ILogRecBase&);
    };
    // Number format settings apply to error codes too: 300 prints as 12c after hex(), while 5
    // looks the same in both bases. An SError prints as two codes joined by a comma, and an empty
    // SErrorChain still prints three zero codes.
    const Case cases[] = {
        {"-5", [](lg::ILogRecBase& r) { r << std::int64_t{-5}; }},
        {"18446744073709551615", [](lg::ILogRecBase& r) { r << std::uint64_t{UINT64_MAX}; }},
        {"-9223372036854775808", [](lg::ILogRecBase& r) { r << static_cast<long long>(LLONG_MIN); }},
        {"18446744073709551615", [](lg::ILogRecBase& r) { r << static_cast<unsigned long long>(ULLONG_MAX); }},
        {"-7", [](lg::ILogRecBase& r) { r << -7L; }},
        {"4294967295", [](lg::ILogRecBase& r) { r << 4294967295U; }},
        {"-2147483648", [](lg::ILogRecBase& r) { r << INT_MIN; }},
        {"65535", [](lg::ILogRecBase& r) { r << static_cast<unsigned short>(65535); }},
        {"-3", [](lg::ILogRecBase& r) { r << static_cast<short>(-3); }},
        {"10", [](lg::ILogRecBase& r) { r << true << false; }},
        {"1.5", [](lg::ILogRecBase& r) { r << 1.5; }},
        {"0.25", [](lg::ILogRecBase& r) { r << 0.25f; }},
        {"2.5", [](lg::ILogRecBase& r) { r << 2.5L; }},
        {"1.500000", [](lg::ILogRecBase& r) { r.fixed(); r << 1.5; }},
        {"1.500000e+00", [](lg::ILogRecBase& r) { r.scientific(); r << 1.5; }},
        {"ff 255", [](lg::ILogRecBase& r) { r.hex(); r << 255 << " "; r.dec(); r << 255; }},
        {"0x10", [](lg::ILogRecBase& r) { r << reinterpret_cast<const void*>(0x10); }},
        {"a\nb", [](lg::ILogRecBase& r) { r << "a"; r.endl(); r << "b"; }},
        // U+00DC U+1F600 as UTF-8 (hand-encoded).
        {"\xC3\x9C\xF0\x9F\x98\x80", [](lg::ILogRecBase& r) { r << u"\u00DC" << std::u16string(u"\U0001F600"); }},
        {"std and c", [](lg::ILogRecBase& r) { r << std::string("std") << " and " << "c"; }},
        {"", [](lg::ILogRecBase& r) { r << static_cast<const char*>(nullptr) << static_cast<const char16_t*>(nullptr); }},
        {"5/300", [](lg::ILogRecBase& r) { r << SErrorCode{5, 300}; }},
        {"5/12c", [](lg::ILogRecBase& r) { r.hex(); r << SErrorCode{5, 300}; }},
        {"-1/-2", [](lg::ILogRecBase& r) { r << SErrorCode{-1, -2}; }},
        {"5/7,0/0", [](lg::ILogRecBase& r) { r << SError{5, 7, 0, 0}; }},
        {"1/2,5/42", [](lg::ILogRecBase& r) { r << SError{1, 2, 5, 42}; }},
        {"0/0,0/0,0/0", [](lg::ILogRecBase& r) { r << SErrorChain{}; }},
        {"50/7,1/0,5/3000", [](lg::ILogRecBase& r) { r << SErrorChain{{50, 7}, {1, 0}, {5, 3000}}; }},
        {"x!", [](lg::ILogRecBase& r) {
             // The function is called with the record itself, as a stream manipulator would be, so
             // its "!" lands in the same line after "x".
             r << "x" << [](lg::ILogRecBase& self) -> lg::ILogRecBase& { return self << "!"; };
         }},
    };
    for (const auto& c : cases) {
        {
            // Each case gets its own record, so hex() or fixed() cannot carry over: the -1/-2 case
            // follows a hex one and still prints in decimal. The closing brace sends the line.
            auto record = lg::logDebug(sender, "values");
            c.stream(record);
        }
        const auto texts = recorder.texts();
        // Calling back() on an empty vector is undefined, so the test stops here if nothing
        // arrived. The recorder is not cleared between cases, which is why the last text is the
        // one to compare.
        ASSERT_FALSE(texts.empty());
        EXPECT_EQ(texts.back(), c.expected);
    }
}

TEST_F(LoggerRecord, DisabledRecordCollectsStringsButSendsNothing)
{
    Sender* sender = senderWithRecorder(lg::Error);
    lg::logDebug(sender, "quiet") << "text" << 42 << SErrorCode{5, 1};
    EXPECT_TRUE(recorder.lines().empty());

    // The level is read when the record ends: numbers streamed while it was off are lost.
    {
        auto record = lg::logDebug(sender, "late");
        record << "a" << 1;
        Sender::setMaxLevel(lg::Debug);
        record << "b" << 2;
    }
    // "a" is kept although Debug is off and 1 is dropped. After the level rises, "b" and 2 both go
    // in, which gives "ab2".
    EXPECT_EQ(recorder.texts(), std::vector<std::string>{"ab2"});
}

TEST_F(LoggerRecord, NullSenderSendsNothing)
{
    // The process-wide sender is given a recorder at the widest level, so a record that fell back
    // to it instead of staying silent would show up.
    senderWithRecorder(lg::Trace);
    {
        auto record = lg::logError(nullptr, "orphan");
        record << "text" << 1;
        // The record ends twice, here and at the closing brace, and both must cope with the null
        // sender.
        record.end();
    }
    EXPECT_TRUE(recorder.lines().empty());
}

TEST_F(LoggerRecord, ExplicitEndSendsOnceAndTheRestAtTheEnd)
{
    Sender* sender = senderWithRecorder(lg::Trace);
    {
        auto record = lg::logTrace(sender, "ends");
        record << "first";
        // The closing brace ends the record again, but with nothing new in it no second or empty
        // line is sent.
        record.end();
    }
    {
        auto record = lg::logTrace(sender, "ends");
        record << "one";
        record.end();
        // Text streamed after end() starts a new line that holds only "two" and goes out when the
        // record is destroyed.
        record << "two";
    }
    EXPECT_EQ(recorder.texts(), (std::vector<std::string>{"first", "one", "two"}));
}

using LoggerAppenders = FreshSender;

TEST_F(LoggerAppenders, AddRejectsNullAndDuplicatesWhichStayTheCallers)
{
    lg::internal::LogAppenders<char> appenders;
    bool firstGone = false;
    bool duplicateGone = false;
    auto* first = new RecordingAppender(1, true, &firstGone);
    // Lives on the stack yet asks for deletion, so a collection that took over a refused appender
    // would destroy it and set the flag.
    RecordingAppender duplicateId(1, true, &duplicateGone);

    EXPECT_EQ(appenders.add(nullptr), (SErrorCode{5, 6}));
    EXPECT_EQ(appenders.add(first), (SErrorCode{0, 0}));
    EXPECT_EQ(appenders.add(&duplicateId), (SErrorCode{5, 7}));
    // The same pointer is refused as well. Held twice, it would be deleted twice by clear().
    EXPECT_EQ(appenders.add(first), (SErrorCode{5, 7}));

    appenders.clear();
    EXPECT_TRUE(firstGone);
    EXPECT_FALSE(duplicateGone);
}

TEST_F(LoggerAppenders, ClearDestroysOnlyAppendersThatAskForIt)
{
    bool ownedGone = false;
    bool keptGone = false;
    RecordingAppender kept(2, false, &keptGone);
    {
        // Here the end of the collection does the removing, without a call to clear(). `kept` is
        // declared outside the block because it must still exist when it is asked whether to
        // delete it.
        lg::internal::LogAppenders<char> appenders;
        ASSERT_TRUE(quarvel::err::isOk(appenders.add(new RecordingAppender(1, true, &ownedGone))));
        ASSERT_TRUE(quarvel::err::isOk(appenders.add(&kept)));
    }
    EXPECT_TRUE(ownedGone);
    EXPECT_FALSE(keptGone);
}

TEST_F(LoggerAppenders, EnableSwitchesDeliveryAndLookupShowsTheFlag)
{
    Sender* sender = senderWithRecorder(lg::Error);
    RecordingAppender second(2, false);
    ASSERT_TRUE(quarvel::err::isOk(sender->appenders.add(&second)));

    // An unknown id returns false and changes nothing for the others.
    EXPECT_FALSE(sender->appenders.enable(3, false));
    EXPECT_TRUE(sender->appenders.enable(2, false));
    // Appender 2 is off but still registered, so only the recorder gets this line.
    lg::logError(sender, "t") << "while off";

    lg::internal::LogAppenders<char>::_TAppenderOpt entry;
    ASSERT_TRUE(sender->appenders.find(2, entry));
    EXPECT_EQ(entry.appender.get(), &second);
    EXPECT_FALSE(entry.enabled);
    EXPECT_FALSE(sender->appenders.find(3, entry));
    // Empties the entry so that it no longer refers to `second` when the collection lets go of it
    // below.
    entry = {};

    EXPECT_TRUE(sender->appenders.enable(2, true));
    lg::logError(sender, "t") << "back on";
    EXPECT_EQ(recorder.texts(), (std::vector<std::string>{"while off", "back on"}));
    EXPECT_EQ(second.texts(), std::vector<std::string>{"back on"});
    sender->appenders.clear(); // the collection asks `second` at removal, so before it goes
}

// An appender that records the order in which appenders are called.
class OrderAppender : public lg::internal::LogAppender<char> {
public:
    // Keeps a reference, so the vector must outlive every appender that writes to it.
    OrderAppender(std::uint64_t id, std::vector<std::uint64_t>& order) : LogAppender(id), m_order(order) {}
    void write(std::uint64_t, std::uint32_t, std::uint32_t, lg::ELogLevel, const char*, const char*,
               std::uint32_t) override
    {
        // Takes no lock, unlike RecordingAppender, so this double suits tests that send from one
        // thread.
        m_order.push_back(id());
    }
    // The collection deletes these appenders, so they must be created with new.
    bool deleteOnRemove() override { return true; }

private:
    std::vector<std::uint64_t>& m_order;
};

TEST_F(LoggerAppenders, SendCallsAppendersInAscendingIdOrder)
{
    // Declared before the collection and therefore destroyed after it, as the appenders refer to
    // it.
    std::vector<std::uint64_t> order;
    lg::internal::LogAppenders<char> appenders;
    // Added out of order on purpose. The largest id needs 36 bits, so one cut to 32 bits would not
    // match below.
    for (const std::uint64_t id : {30ull, 1ull, 0xFFFFFFFFFull, 7ull})
        ASSERT_TRUE(quarvel::err::isOk(appenders.add(new OrderAppender(id, order))));
    // Sends straight through the collection, so no sender and no maximum level is involved.
    appenders.send(lg::internal::LogLine<char>{});
    EXPECT_EQ(order, (std::vector<std::uint64_t>{1, 7, 30, 0xFFFFFFFFFull}));
}

TEST_F(LoggerAppenders, RecordsFromManyThreadsAllArrive)
{
    Sender* sender = senderWithRecorder(lg::Information);
    constexpr int threads = 6;
    constexpr int perThread = 200;
    std::vector<std::thread> workers;
    for (int t = 0; t < threads; ++t) {
        // `t` is captured by value because the loop changes it while earlier workers may still be
        // running.
        workers.emplace_back([sender, t] {
            for (int i = 0; i < perThread; ++i)
                lg::logInformation(sender, "worker") << t << ":" << i;
        });
    }
    // Every record has ended once its thread is joined, so all 6 * 200 = 1200 lines are in before
    // the count.
    for (auto& worker : workers)
        worker.join();
    auto texts = recorder.texts();
    ASSERT_EQ(texts.size(), static_cast<std::size_t>(threads * perThread));
    // Arrival order between threads is not fixed, and std::unique finds only neighbouring
    // duplicates, so the texts are sorted first. Each thread and index pair, such as "3:17", may
    // appear once.
    std::sort(texts.begin(), texts.end());
    EXPECT_EQ(std::unique(texts.begin(), texts.end()), texts.end());
}

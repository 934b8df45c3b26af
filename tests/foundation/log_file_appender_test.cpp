#include "foundation/log/log_file_appender.h"
#include "foundation/log/logger.h"
#include "foundation/log/logger_file_path.h"
#include "logger_doubles.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <fcntl.h>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;
namespace lg = quarvel::logger;
using lg::LogAppenderUtf8File;

namespace {

constexpr std::uint64_t limit = 20'000'000;

// Calls the batch writer on the test's own thread, so the size rule can be
// checked without the writer thread's timing.
class BatchWriter : public LogAppenderUtf8File {
public:
    using LogAppenderUtf8File::LogAppenderUtf8File;

    void writeBatch(const std::vector<std::string>& texts)
    {
        std::vector<lg::internal::LogLine<char>> batch;
        for (const auto& text : texts) {
            lg::internal::LogLine<char> line;
            line.level = lg::Information;
            line.processId = 1;
            line.threadId = 2;
            line.tag = "size";
            line.text = text;
            batch.push_back(line);
        }
        writeLines(batch);
    }
};

// The process exit's step, called directly.
class ExitingAppender : public LogAppenderUtf8File {
public:
    using LogAppenderUtf8File::finishForExit;
    using LogAppenderUtf8File::LogAppenderUtf8File;
};

// The file line of a batch line from BatchWriter.
std::string batchLine(const std::string& text)
{
    return "[INFRM] [00001] [00002] [size] " + text + "\n";
}

std::string fileText(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

std::vector<std::string> fileLines(const std::string& path)
{
    std::vector<std::string> lines;
    std::istringstream in(fileText(path));
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

void writeText(LogAppenderUtf8File& appender, const std::string& text)
{
    appender.write(0, 1, 2, lg::Debug, "test", text.c_str(), 0);
}

class LogFileAppender : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string tmpl = (fs::temp_directory_path() / "brevinor-log-XXXXXX").string();
        ASSERT_NE(::mkdtemp(tmpl.data()), nullptr);
        dir = tmpl;
        path = dir + "/logs/brevinor.log";
    }
    void TearDown() override
    {
        std::error_code ec;
        fs::remove_all(dir, ec);
    }

    // A sparse file of `size` bytes: no 20 MB are written.
    void makeFileOfSize(std::uint64_t size)
    {
        fs::create_directories(fs::path(path).parent_path());
        std::ofstream(path, std::ios::binary).close();
        fs::resize_file(path, size);
    }

    std::string dir;
    std::string path;
};

} // namespace

TEST_F(LogFileAppender, SizeRuleAppendsUpToTheLimitAndEmptiesALargerFile)
{
    struct Case {
        std::uint64_t before;
        bool emptied;
    };
    const Case cases[] = {{0, false}, {limit - 1, false}, {limit, false}, {limit + 1, true}, {3 * limit, true}};
    for (const auto& c : cases) {
        makeFileOfSize(c.before);
        {
            BatchWriter appender(1, path);
            appender.writeBatch({"a", "b"});
        }
        const std::uint64_t added = 2 * batchLine("a").size();
        EXPECT_EQ(fs::file_size(path), (c.emptied ? 0 : c.before) + added) << "size before " << c.before;
        std::ifstream in(path, std::ios::binary);
        in.seekg(static_cast<std::streamoff>(fs::file_size(path) - added));
        std::string tail(added, '\0');
        in.read(tail.data(), static_cast<std::streamsize>(added));
        EXPECT_EQ(tail, batchLine("a") + batchLine("b"));
    }
}

TEST_F(LogFileAppender, OpenFileThatGrowsPastTheLimitIsTruncatedBeforeTheNextBatch)
{
    BatchWriter appender(1, path);
    appender.writeBatch({"first"});
    fs::resize_file(path, limit); // grown by someone else, still within the limit
    appender.writeBatch({"second"});
    EXPECT_EQ(fs::file_size(path), limit + batchLine("second").size());

    appender.writeBatch({"third"}); // now over the limit
    EXPECT_EQ(fileText(path), batchLine("third"));
    appender.writeBatch({"fourth"});
    EXPECT_EQ(fileText(path), batchLine("third") + batchLine("fourth"));
}

// The open flags of this process's descriptors of `path` (from /proc/self/fdinfo).
std::vector<long> openFlagsOf(const std::string& path)
{
    std::vector<long> flags;
    for (const auto& entry : fs::directory_iterator("/proc/self/fd")) {
        std::error_code ec;
        if (fs::read_symlink(entry.path(), ec) != fs::path(path))
            continue;
        std::ifstream info("/proc/self/fdinfo/" + entry.path().filename().string());
        for (std::string key; info >> key;) {
            if (key == "flags:") {
                std::string octal;
                info >> octal;
                flags.push_back(std::stol(octal, nullptr, 8));
            }
        }
    }
    return flags;
}

TEST_F(LogFileAppender, OpenLogIsClosedInStartedPrograms)
{
    BatchWriter appender(1, path);
    for (const char* step : {"opened for appending", "opened again empty"}) {
        if (std::string(step) == "opened again empty")
            makeFileOfSize(limit + 1);
        appender.writeBatch({step});
        const auto flags = openFlagsOf(path);
        ASSERT_EQ(flags.size(), 1u) << step;
        EXPECT_NE(flags[0] & O_CLOEXEC, 0) << step;
    }
    EXPECT_EQ(fileText(path), batchLine("opened again empty"));
}

TEST_F(LogFileAppender, MissingFoldersAreCreatedAndAFolderInTheWayIsRetried)
{
    path = dir + "/a/b/c/brevinor.log";
    fs::create_directories(path); // the path names a folder: nothing can be written
    BatchWriter appender(1, path);
    appender.writeBatch({"lost"});
    EXPECT_TRUE(fs::is_directory(path));

    fs::remove_all(dir + "/a");
    appender.writeBatch({"kept"});
    EXPECT_EQ(fileText(path), batchLine("kept"));
}

TEST_F(LogFileAppender, StopWritesTheLinesStillQueued)
{
    LogAppenderUtf8File appender(1, path);
    // Not started: every line waits in the queue.
    writeText(appender, "one");
    writeText(appender, "two");
    appender.stop();
    EXPECT_EQ(fileLines(path), (std::vector<std::string>{"[DEBUG] [00001] [00002] [test] one",
                                                         "[DEBUG] [00001] [00002] [test] two"}));

    writeText(appender, "after stop"); // dropped until the next start
    ASSERT_TRUE(quarvel::err::isOk(appender.start()));
    EXPECT_TRUE(quarvel::err::isOk(appender.start())); // running already
    writeText(appender, "three");
    appender.stop();
    const auto lines = fileLines(path);
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[2], "[DEBUG] [00001] [00002] [test] three");
}

TEST_F(LogFileAppender, QueueHoldsAtMostTenThousandLines)
{
    LogAppenderUtf8File appender(1, path);
    for (int i = 0; i <= 10'000; ++i)
        writeText(appender, std::to_string(i));
    appender.stop();
    const auto lines = fileLines(path);
    ASSERT_EQ(lines.size(), 10'000u);
    EXPECT_EQ(lines.back(), "[DEBUG] [00001] [00002] [test] 9999");
}

TEST_F(LogFileAppender, WriterThreadDeliversOnWakeWithoutAStop)
{
    LogAppenderUtf8File appender(1, path);
    ASSERT_TRUE(quarvel::err::isOk(appender.start()));
    writeText(appender, "woken");
    // Far below the writer's 10-second wait: only the wake-up can deliver this soon.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (fileText(path).empty() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_EQ(fileText(path), "[DEBUG] [00001] [00002] [test] woken\n");
}

TEST_F(LogFileAppender, ManyThreadsLoseNoLineAndMixNone)
{
    using Sender = lg::internal::LogSender<char>;
    while (Sender::releaseInstance() != 0) {
    }
    Sender* sender = Sender::instance();
    Sender::setMaxLevel(lg::Debug);
    auto* appender = new LogAppenderUtf8File(1, path);
    ASSERT_TRUE(quarvel::err::isOk(appender->start()));
    ASSERT_TRUE(quarvel::err::isOk(sender->appenders.add(appender)));

    constexpr int threads = 8;
    constexpr int perThread = 500;
    const std::string padding(200, 'p'); // long lines make torn writes visible
    std::vector<std::thread> workers;
    for (int t = 0; t < threads; ++t) {
        workers.emplace_back([sender, t, &padding] {
            for (int i = 0; i < perThread; ++i)
                lg::logDebug(sender, "worker") << "t" << t << " i" << i << " " << padding;
        });
    }
    for (auto& worker : workers)
        worker.join();
    sender->appenders.clear(); // destroys the appender, which writes what is queued
    Sender::releaseInstance();

    const std::regex shape(R"(\[\d{4}\.\d{2}\.\d{2} \d{2}:\d{2}:\d{2}:\d{3}\] \[DEBUG\] \[(\d{5,})\] \[(\d{5,})\] )"
                           R"(\[worker\] t(\d+) i(\d+) p{200})");
    const auto lines = fileLines(path);
    ASSERT_EQ(lines.size(), static_cast<std::size_t>(threads * perThread));
    std::map<int, int> nextOfThread;
    for (const auto& line : lines) {
        std::smatch m;
        ASSERT_TRUE(std::regex_match(line, m, shape)) << line;
        EXPECT_EQ(std::stoul(m[1]), static_cast<unsigned long>(::getpid()));
        // Each thread's lines arrive complete and in the order it wrote them.
        const int t = std::stoi(m[3]);
        EXPECT_EQ(std::stoi(m[4]), nextOfThread[t]++) << line;
    }
    for (int t = 0; t < threads; ++t)
        EXPECT_EQ(nextOfThread[t], perThread);
}

TEST_F(LogFileAppender, BytesReachTheFileUnchanged)
{
    {
        LogAppenderUtf8File appender(1, path);
        appender.write(0, 7, 8, lg::Error, nullptr, "gr\xC3\xBC\xC3\x9F" "e\r\nzwei", 0);
        appender.write(0, 7, 8, lg::Error, "t", nullptr, 0);
    }
    EXPECT_EQ(fileText(path), "[ERROR] [00007] [00008] [] gr\xC3\xBC\xC3\x9F" "e\r\nzwei\n"
                              "[ERROR] [00007] [00008] [t] \n");
}

class LogFileAppenderDeathTest : public LogFileAppender {
protected:
    void SetUp() override
    {
        // The child must be a fork that shares the parent's folders and appenders.
        GTEST_FLAG_SET(death_test_style, "fast");
        LogFileAppender::SetUp();
    }
};

TEST_F(LogFileAppenderDeathTest, ExitWithoutTeardownWritesEveryQueuedLine)
{
    constexpr int count = 300;
    // exit, and quick_exit, by which the program ends while a thread it let
    // go still runs in a library.
    for (const bool quick : {false, true}) {
        const std::string folder = dir + (quick ? "/quick" : "/exit");
        const std::string idlePath = folder + "/idle/brevinor.log";
        const std::string runningPath = folder + "/running/brevinor.log";
        EXPECT_EXIT(
            {
                alarm(30); // an exit that hangs on a writer ends the child by the signal instead
                // Never destroyed: the owners' teardown does not run before this exit.
                auto* idle = new LogAppenderUtf8File(1, idlePath);
                auto* running = new LogAppenderUtf8File(2, runningPath);
                if (!quarvel::err::isOk(running->start()))
                    std::_Exit(3);
                for (int i = 0; i < count; ++i) {
                    writeText(*idle, std::to_string(i));
                    writeText(*running, std::to_string(i));
                }
                if (quick)
                    std::quick_exit(0);
                std::exit(0);
            },
            ::testing::ExitedWithCode(0), "");
        for (const auto& file : {idlePath, runningPath}) {
            const auto lines = fileLines(file);
            ASSERT_EQ(lines.size(), static_cast<std::size_t>(count)) << file;
            for (int i = 0; i < count; ++i)
                EXPECT_EQ(lines[i], "[DEBUG] [00001] [00002] [test] " + std::to_string(i)) << file;
        }
    }
}

TEST_F(LogFileAppender, AfterTheExitStepLinesGoStraightToTheFile)
{
    const std::string queued = "[DEBUG] [00001] [00002] [test] queued";
    const std::string late = "[DEBUG] [00001] [00002] [test] late";
    ExitingAppender appender(1, path);
    ASSERT_TRUE(quarvel::err::isOk(appender.start()));
    writeText(appender, "queued");
    appender.finishForExit();
    EXPECT_EQ(fileLines(path), std::vector<std::string>{queued});
    // No writer runs now: the line is in the file when write returns.
    writeText(appender, "late");
    EXPECT_EQ(fileLines(path), (std::vector<std::string>{queued, late}));

    appender.stop();
    appender.finishForExit(); // a stopped appender stays stopped
    writeText(appender, "dropped");
    EXPECT_EQ(fileLines(path), (std::vector<std::string>{queued, late}));
}

// The exit handler may run its step while the owner stops the appender on
// another thread: the two take their turns, every queued line is written
// once, and the appender ends stopped.
TEST_F(LogFileAppender, ExitStepAndStopAtOnceTakeTurns)
{
    for (int round = 0; round < 50; ++round) {
        std::filesystem::remove(path);
        ExitingAppender appender(1, path);
        ASSERT_TRUE(quarvel::err::isOk(appender.start()));
        for (int i = 0; i < 20; ++i)
            writeText(appender, std::to_string(i));
        std::thread exiting([&] { appender.finishForExit(); });
        appender.stop();
        exiting.join();
        writeText(appender, "dropped");
        const auto lines = fileLines(path);
        ASSERT_EQ(lines.size(), 20u) << "round " << round;
        for (int i = 0; i < 20; ++i)
            EXPECT_EQ(lines[i], "[DEBUG] [00001] [00002] [test] " + std::to_string(i));
    }
}

TEST_F(LogFileAppenderDeathTest, ForkedChildLeavesTheParentsAppendersAlone)
{
    // Not started, so that no thread runs at the fork: its line waits in the queue.
    LogAppenderUtf8File queued(1, path);
    writeText(queued, "parent");
    EXPECT_EXIT(
        {
            alarm(10); // an exit that hangs ends the child by the signal instead
            std::exit(0);
        },
        ::testing::ExitedWithCode(0), "");
    queued.stop();
    EXPECT_EQ(fileLines(path), std::vector<std::string>{"[DEBUG] [00001] [00002] [test] parent"});
}

TEST(LogFilePath, OrganisationAndProductFolderBelowTheDataFolder)
{
    const char* data = std::getenv("XDG_DATA_HOME");
    ASSERT_NE(data, nullptr); // set by the test main
    EXPECT_EQ(lg::logFilePath("quarvel.example"), std::string(data) + "/quarvel.example/Brevinor/brevinor.log");
    EXPECT_EQ(lg::logFilePath(""), "");
    EXPECT_EQ(lg::logFilePath("../up"), "");
    EXPECT_EQ(lg::logFilePath(".."), "");
}

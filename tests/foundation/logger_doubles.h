#pragma once
// A recording log appender and a fixture that gives each test a fresh
// process-wide sender.

#include "foundation/log/logger.h"

#include <gtest/gtest.h>

#include <mutex>
#include <string>
#include <vector>

namespace quarvel::test {

struct SRecordedLine {
    std::uint64_t time;
    std::uint32_t processId;
    std::uint32_t threadId;
    logger::ELogLevel level;
    std::string tag;
    std::string text;
    std::uint32_t extra;
};

class RecordingAppender : public logger::internal::LogAppender<char> {
public:
    // `destroyed`, when given, is set when the appender goes.
    RecordingAppender(std::uint64_t id, bool deleteOnRemove, bool* destroyed = nullptr)
        : LogAppender(id), m_deleteOnRemove(deleteOnRemove), m_destroyed(destroyed)
    {
    }
    ~RecordingAppender() override
    {
        if (m_destroyed)
            *m_destroyed = true;
    }

    void write(std::uint64_t time, std::uint32_t processId, std::uint32_t threadId, logger::ELogLevel level,
               const char* tag, const char* text, std::uint32_t extra) override
    {
        std::lock_guard<std::mutex> guard(m_mutex);
        m_lines.push_back({time, processId, threadId, level, tag, text, extra});
    }
    bool deleteOnRemove() override { return m_deleteOnRemove; }

    std::vector<SRecordedLine> lines()
    {
        std::lock_guard<std::mutex> guard(m_mutex);
        return m_lines;
    }
    void clear()
    {
        std::lock_guard<std::mutex> guard(m_mutex);
        m_lines.clear();
    }
    std::vector<std::string> texts()
    {
        std::vector<std::string> out;
        for (const auto& line : lines())
            out.push_back(line.text);
        return out;
    }

private:
    std::mutex m_mutex;
    std::vector<SRecordedLine> m_lines;
    bool m_deleteOnRemove;
    bool* m_destroyed;
};

// Each test starts and ends without a process-wide sender.
class FreshSender : public ::testing::Test {
protected:
    using Sender = logger::internal::LogSender<char>;

    static void dropSender()
    {
        while (Sender::releaseInstance() != 0) {
        }
    }
    void SetUp() override { dropSender(); }
    void TearDown() override { dropSender(); }

    // A sender at `level` whose only appender (id 1, owned by the test) records.
    Sender* senderWithRecorder(logger::ELogLevel level)
    {
        Sender* sender = Sender::instance();
        Sender::setMaxLevel(level);
        EXPECT_TRUE(quarvel::err::isOk(sender->appenders.add(&recorder)));
        return sender;
    }

    RecordingAppender recorder{1, false};
};

} // namespace quarvel::test

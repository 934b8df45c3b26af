#pragma once
// The log file: logging threads only queue their lines; a writer thread of the
// appender's own appends them to the file as UTF-8 text, one line each. When
// the process exits with appenders still alive, an exit handler ends their
// writers and writes the queued lines before the C runtime closes its streams.

#include "foundation/errors/error_records.h"
#include "foundation/log/logger_appenders.h"
#include "foundation/log/logger_line.h"
#include "foundation/sync/sync.h"
#include "foundation/sync/thread.h"

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace quarvel::logger {

class LogAppenderUtf8File : public internal::LogAppender<char>, public thread::IRunnable {
public:
    static constexpr std::uint32_t writerTaskId = 100;
    static constexpr std::size_t maxQueuedLines = 10'000;
    // A larger file is emptied before the next batch; one of exactly this size is appended to.
    static constexpr std::uint64_t maxFileSizeLimit = 20'000'000;

    // Does not start the writer: lines written before `start` wait in the queue.
    LogAppenderUtf8File(std::uint64_t id, const std::string& path);
    ~LogAppenderUtf8File() override;

    // {0, 0} when the writer runs already; otherwise the writer thread's start result.
    SErrorCode start();

    // Writes the lines queued so far, ends the writer and closes the file. Lines
    // written from now until the next `start` are dropped.
    void stop();

    // Waits for the disk only once the process exits. Dropped silently while
    // stopped or while the queue is full.
    void write(std::uint64_t time, std::uint32_t processId, std::uint32_t threadId, ELogLevel level, const char* tag,
               const char* text, std::uint32_t extra) override;
    bool deleteOnRemove() override { return true; }

    // The writer thread's body.
    SErrorCode run(std::uint32_t taskId, std::int64_t parameter) override;

protected:
    // Appends the batch to the file, opening (and, when over the limit, emptying) it first.
    void writeLines(const std::vector<internal::LogLine<char>>& batch);

    // The exit handler's step: ends the writer and writes the queued lines;
    // from then on the lines are written by the logging thread itself.
    void finishForExit();

private:
    static void onProcessExit();
    bool isOverSizeLimit() const;
    void createFolder() const;
    bool openFile(const char* mode);
    void writeQueuedLines();

    // Held by start, stop and the exit step, so the exit handler and an owner
    // stopping at the same moment take their turns instead of interleaving.
    sync::Locker m_runLock;
    sync::LockedFlag m_stopped{false};
    sync::LockedFlag m_direct{false}; // set at process exit: lines skip the queue
    sync::Event m_wake;
    thread::Thread m_thread;
    sync::internal::SafeData<std::vector<internal::LogLine<char>>> m_queue;
    std::FILE* m_file = nullptr;   // under m_fileLock
    sync::Locker m_fileLock;
    const std::string m_path;
    const std::uint64_t m_maxFileSize = maxFileSizeLimit;
    std::string m_lineBuffer;      // under m_fileLock
};

} // namespace quarvel::logger

#include "foundation/log/log_file_appender.h"

#include "foundation/log/logger_format.h"
#include "foundation/paths/path_utils.h"
#include "platform/process.h"

#include <cstdlib>
#include <filesystem>
#include <map>
#include <utility>

namespace quarvel::logger {

namespace {

constexpr std::uint32_t writerWaitMs = 10'000;

// Every appender alive in the process, with the id of the process that made
// it. A process that exits without its owners' teardown would otherwise lose
// the queued lines, and its writers would still be writing while the C
// runtime flushes its streams without locks. Never destroyed, as the exit
// handler needs it.
struct SLiveAppenders {
    sync::Locker lock;
    std::map<LogAppenderUtf8File*, std::uint64_t> appenders;
    bool exitHandlerInstalled = false;
};

SLiveAppenders& liveAppenders()
{
    static auto* live = new SLiveAppenders;
    return *live;
}

} // namespace

// Holds the registry's lock throughout, so an owner destroying an appender
// meanwhile waits until this is done.
void LogAppenderUtf8File::onProcessExit()
{
    SLiveAppenders& live = liveAppenders();
    sync::ScopedLock guard(&live.lock);
    const std::uint64_t process = platform::currentProcessId();
    for (const auto& [appender, maker] : live.appenders) {
        // A forked child that exits owns copies only: the writer thread stayed
        // in the parent, which writes the queued lines itself.
        if (maker != process)
            continue;
        try {
            appender->finishForExit();
        } catch (...) {
            // An exception may not leave an exit handler; the others still finish.
        }
    }
}

// The writer ends and the exiting thread writes what it left. Static
// destructors that run after this may still log: their lines go straight to
// the file, each batch flushed, so the C runtime's closing flush finds nothing.
void LogAppenderUtf8File::finishForExit()
{
    sync::ScopedLock run(&m_runLock);
    const bool wasStopped = m_stopped.get();
    m_direct.set(true);
    m_stopped.set(true);
    m_wake.set();
    m_thread.wait();
    writeQueuedLines();
    m_stopped.set(wasStopped);
}

LogAppenderUtf8File::LogAppenderUtf8File(std::uint64_t id, const std::string& path)
    : internal::LogAppender<char>(id), m_path(path)
{
    m_wake.reset();
    m_thread.setTaskId(writerTaskId);
    m_thread.setRunnable(this);
    SLiveAppenders& live = liveAppenders();
    sync::ScopedLock guard(&live.lock);
    if (!live.exitHandlerInstalled) {
        live.exitHandlerInstalled = std::atexit(onProcessExit) == 0;
        // The program ends by quick_exit while a thread it let go still runs
        // in a library; the queued lines are written then too.
        std::at_quick_exit(onProcessExit);
    }
    live.appenders.emplace(this, platform::currentProcessId());
}

LogAppenderUtf8File::~LogAppenderUtf8File()
{
    {
        SLiveAppenders& live = liveAppenders();
        sync::ScopedLock guard(&live.lock);
        live.appenders.erase(this);
    }
    stop();
}

SErrorCode LogAppenderUtf8File::start()
{
    sync::ScopedLock run(&m_runLock);
    if (m_thread.isRunning())
        return err::ok();
    m_stopped.set(false);
    m_wake.reset();
    return m_thread.start();
}

void LogAppenderUtf8File::stop()
{
    sync::ScopedLock run(&m_runLock);
    m_stopped.set(true);
    m_wake.set();
    m_thread.wait();
    // The last lines before a stop are the ones a reader of the log needs most,
    // so they are written rather than dropped; the writer has ended by now.
    writeQueuedLines();
    sync::ScopedLock guard(&m_fileLock);
    if (m_file) {
        std::fclose(m_file);
        m_file = nullptr;
    }
}

void LogAppenderUtf8File::write(std::uint64_t time, std::uint32_t processId, std::uint32_t threadId,
                                ELogLevel level, const char* tag, const char* text, std::uint32_t extra)
{
    if (m_stopped.get())
        return;
    const bool direct = m_direct.get();
    if (!direct) {
        sync::ScopedLock guard(&m_queue);
        if (m_queue.value().size() >= maxQueuedLines)
            return;
    }
    internal::LogLine<char> line;
    line.time = time;
    line.processId = processId;
    line.threadId = threadId;
    line.level = level;
    line.tag = tag ? tag : "";
    line.text = text ? text : "";
    line.extra = extra;
    if (direct) {
        writeLines({std::move(line)});
        return;
    }
    {
        sync::ScopedLock guard(&m_queue);
        m_queue.value().push_back(std::move(line));
    }
    m_wake.set();
}

SErrorCode LogAppenderUtf8File::run(std::uint32_t, std::int64_t)
{
    if (m_stopped.get())
        return err::ok();
    for (;;) {
        m_wake.waitFor(writerWaitMs, [this] { return m_stopped.get(); });
        // Reset before taking the queue: a line queued after this sets it again.
        m_wake.reset();
        while (!m_stopped.get()) {
            std::vector<internal::LogLine<char>> batch;
            {
                sync::ScopedLock guard(&m_queue);
                batch.swap(m_queue.value());
            }
            if (batch.empty())
                break;
            writeLines(batch);
        }
        if (m_stopped.get())
            return err::ok();
    }
}

void LogAppenderUtf8File::writeQueuedLines()
{
    std::vector<internal::LogLine<char>> batch;
    {
        sync::ScopedLock guard(&m_queue);
        batch.swap(m_queue.value());
    }
    writeLines(batch);
}

bool LogAppenderUtf8File::isOverSizeLimit() const
{
    std::error_code ec;
    const auto status = std::filesystem::status(m_path, ec);
    if (ec || !std::filesystem::exists(status) || std::filesystem::is_directory(status))
        return false;
    const std::uintmax_t size = std::filesystem::file_size(m_path, ec);
    return !ec && size > m_maxFileSize;
}

// Without Qt: the writer may still run while the process exits and Qt's
// process-wide objects are torn down under it.
void LogAppenderUtf8File::createFolder() const
{
    const std::string folder = util::directoryOf(m_path);
    std::error_code ec;
    if (!folder.empty() && !std::filesystem::is_directory(folder, ec))
        std::filesystem::create_directories(folder, ec);
}

// Plain C stream modes: the lines are UTF-8 already and go to the file unchanged.
// "e" keeps the open log out of the programs this process starts.
bool LogAppenderUtf8File::openFile(const char* mode)
{
    m_file = std::fopen(m_path.c_str(), mode);
    return m_file != nullptr;
}

void LogAppenderUtf8File::writeLines(const std::vector<internal::LogLine<char>>& batch)
{
    if (batch.empty())
        return;
    sync::ScopedLock guard(&m_fileLock);
    const bool overLimit = isOverSizeLimit();
    if (!m_file) {
        // Failures here are ignored: what counts is the open that follows.
        createFolder();
        std::error_code ec;
        if (overLimit && !m_path.empty())
            std::filesystem::remove(m_path, ec);
        if (!openFile("abe"))
            return;
    } else if (overLimit) {
        std::fclose(m_file);
        if (!openFile("wbe"))
            return;
    }
    for (const auto& line : batch) {
        internal::formatLogLine(m_lineBuffer, line.time, line.processId, line.threadId, line.level,
                                line.tag.c_str(), line.text.c_str());
        m_lineBuffer += '\n';
        if (std::fwrite(m_lineBuffer.data(), 1, m_lineBuffer.size(), m_file) != m_lineBuffer.size())
            break;
    }
    std::fflush(m_file);
    m_lineBuffer.clear();
}

} // namespace quarvel::logger

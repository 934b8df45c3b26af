#include "foundation/log_file_appender.h"

#include "foundation/logger_format.h"
#include "foundation/path_utils.h"

#include <filesystem>
#include <utility>

namespace quarvel::logger {

namespace {

constexpr std::uint32_t writerWaitMs = 10'000;

} // namespace

LogAppenderUtf8File::LogAppenderUtf8File(std::uint64_t id, const std::string& path)
    : internal::LogAppender<char>(id), m_path(path)
{
    m_wake.reset();
    m_thread.setTaskId(writerTaskId);
    m_thread.setRunnable(this);
}

LogAppenderUtf8File::~LogAppenderUtf8File()
{
    stop();
}

SErrorCode LogAppenderUtf8File::start()
{
    if (m_thread.isRunning())
        return err::ok();
    m_stopped.set(false);
    m_wake.reset();
    return m_thread.start();
}

void LogAppenderUtf8File::stop()
{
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
    {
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
        if (!openFile("ab"))
            return;
    } else if (overLimit) {
        std::fclose(m_file);
        if (!openFile("wb"))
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

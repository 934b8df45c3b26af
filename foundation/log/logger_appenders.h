#pragma once
// Log destinations and the collection that owns them, addressed by a 64-bit id.

#include "foundation/errors/error_records.h"
#include "foundation/log/logger_line.h"
#include "foundation/sync/sync.h"

#include <cstdint>
#include <map>
#include <memory>

namespace quarvel::logger::internal {

template <typename CharT>
class LogAppender {
public:
    explicit LogAppender(std::uint64_t id) : m_id(id) {}
    LogAppender(const LogAppender&) = delete;
    LogAppender& operator=(const LogAppender&) = delete;
    virtual ~LogAppender() = default;

    // Called without any logger lock held, possibly from several threads at once.
    // The strings are zero-terminated and valid for the call only.
    virtual void write(std::uint64_t time, std::uint32_t processId, std::uint32_t threadId, ELogLevel level,
                       const CharT* tag, const CharT* text, std::uint32_t extra) = 0;

    // True when the collection is to destroy the appender once it holds it no more.
    virtual bool deleteOnRemove() = 0;

    std::uint64_t id() const { return m_id; }

private:
    const std::uint64_t m_id;
};

template <typename CharT>
class LogAppenders {
public:
    struct _TAppenderDeleter {
        void operator()(LogAppender<CharT>* appender) const;
    };

    struct _TAppenderOpt {
        std::shared_ptr<LogAppender<CharT>> appender;
        bool enabled = false;
    };

    LogAppenders() = default;
    LogAppenders(const LogAppenders&) = delete;
    LogAppenders& operator=(const LogAppenders&) = delete;
    virtual ~LogAppenders();

    // {5, 6} for null; {5, 7} when the id or the object is present already, and
    // the caller keeps the appender. On {0, 0} the collection owns it, enabled.
    SErrorCode add(LogAppender<CharT>* appender);

    // False when no entry has the id.
    bool enable(std::uint64_t id, bool on);

    // Copies the entry of `id` into `entry`; false (and `entry` untouched) when absent.
    bool find(std::uint64_t id, _TAppenderOpt& entry);

    void clear() noexcept;

    // Hands the line to every enabled appender in ascending id order, outside the lock.
    void send(const LogLine<CharT>& line);

private:
    sync::internal::SafeData<std::map<std::uint64_t, _TAppenderOpt>> m_entries;
};

} // namespace quarvel::logger::internal

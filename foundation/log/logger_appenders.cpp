#include "foundation/log/logger_appenders.h"

#include <vector>

namespace quarvel::logger::internal {

template <typename CharT>
void LogAppenders<CharT>::_TAppenderDeleter::operator()(LogAppender<CharT>* appender) const
{
    if (appender && appender->deleteOnRemove())
        delete appender;
}

template <typename CharT>
LogAppenders<CharT>::~LogAppenders()
{
    clear();
}

template <typename CharT>
SErrorCode LogAppenders<CharT>::add(LogAppender<CharT>* appender)
{
    if (!appender)
        return err::libError(err::NullPointer);
    sync::ScopedLock guard(&m_entries);
    auto& entries = m_entries.value();
    if (entries.count(appender->id()) != 0)
        return err::libError(err::AlreadyOpen);
    for (const auto& entry : entries) {
        if (entry.second.appender.get() == appender)
            return err::libError(err::AlreadyOpen);
    }
    entries[appender->id()] = _TAppenderOpt{std::shared_ptr<LogAppender<CharT>>(appender, _TAppenderDeleter()), true};
    return err::ok();
}

template <typename CharT>
bool LogAppenders<CharT>::enable(std::uint64_t id, bool on)
{
    sync::ScopedLock guard(&m_entries);
    auto& entries = m_entries.value();
    const auto it = entries.find(id);
    if (it == entries.end())
        return false;
    it->second.enabled = on;
    return true;
}

template <typename CharT>
bool LogAppenders<CharT>::find(std::uint64_t id, _TAppenderOpt& entry)
{
    sync::ScopedLock guard(&m_entries);
    const auto& entries = m_entries.value();
    const auto it = entries.find(id);
    if (it == entries.end())
        return false;
    entry = it->second;
    return true;
}

template <typename CharT>
void LogAppenders<CharT>::clear() noexcept
{
    sync::ScopedLock guard(&m_entries);
    m_entries.value().clear();
}

template <typename CharT>
void LogAppenders<CharT>::send(const LogLine<CharT>& line)
{
    std::vector<std::shared_ptr<LogAppender<CharT>>> targets;
    {
        sync::ScopedLock guard(&m_entries);
        for (const auto& entry : m_entries.value()) {
            if (entry.second.enabled)
                targets.push_back(entry.second.appender);
        }
    }
    // An appender removed meanwhile is destroyed here, with its last reference.
    for (const auto& appender : targets)
        appender->write(line.time, line.processId, line.threadId, line.level, line.tag.c_str(), line.text.c_str(),
                        line.extra);
}

template class LogAppenders<char>;

} // namespace quarvel::logger::internal

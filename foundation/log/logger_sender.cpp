/*
 * Keeps one reference-counted sender per character type and decides which levels pass. instance()
 * creates it on demand, records add and drop references, and releaseInstance() can drop the one
 * the sender starts with. The count and the pointer to the current sender share one mutex; the
 * level has another.
 */
#include "foundation/log/logger_sender.h"

#include <mutex>

namespace quarvel::logger::internal {

namespace {

// Both live for the whole run: records may be sent from static destructors.
std::recursive_mutex& instanceMutex()
{
    static auto* mutex = new std::recursive_mutex;
    return *mutex;
}

std::recursive_mutex& levelMutex()
{
    static auto* mutex = new std::recursive_mutex;
    return *mutex;
}

// Under the instance mutex.
template <typename CharT>
LogSender<CharT>*& currentSender()
{
    static LogSender<CharT>* sender = nullptr;
    return sender;
}

} // namespace

template <typename CharT>
LogSender<CharT>* LogSender<CharT>::instance()
{
    std::lock_guard<std::recursive_mutex> guard(instanceMutex());
    if (!currentSender<CharT>())
        currentSender<CharT>() = new LogSender<CharT>();
    return currentSender<CharT>();
}

template <typename CharT>
std::uint64_t LogSender<CharT>::releaseInstance()
{
    std::lock_guard<std::recursive_mutex> guard(instanceMutex());
    return currentSender<CharT>() ? currentSender<CharT>()->applyReleaseRule() : 0;
}

template <typename CharT>
void LogSender<CharT>::setMaxLevel(ELogLevel level)
{
    LogSender<CharT>* sender = instance();
    std::lock_guard<std::recursive_mutex> guard(levelMutex());
    sender->m_maxLevel = level;
}

template <typename CharT>
std::uint64_t LogSender<CharT>::addRef()
{
    std::lock_guard<std::recursive_mutex> guard(instanceMutex());
    return ++m_refCount;
}

template <typename CharT>
std::uint64_t LogSender<CharT>::release()
{
    std::lock_guard<std::recursive_mutex> guard(instanceMutex());
    return applyReleaseRule();
}

// Count 1 at creation and one live record make 2: releaseInstance() leaves 1 and the sender stays
// current, then the record's release() reaches 0 and deletes it.
template <typename CharT>
std::uint64_t LogSender<CharT>::applyReleaseRule()
{
    if (m_refCount > 0)
        --m_refCount;
    if (m_refCount > 0)
        return m_refCount;
    if (currentSender<CharT>() == this)
        currentSender<CharT>() = nullptr;
    // No member may be touched from here on. The caller's guard can still unlock, since the mutex
    // lives outside the object.
    delete this;
    return 0;
}

template <typename CharT>
bool LogSender<CharT>::isEnabled(ELogLevel level)
{
    std::lock_guard<std::recursive_mutex> guard(levelMutex());
    // With a maximum of 3, levels 1 to 3 pass and 4 does not; Off needs its own test because 0 <=
    // 3 holds.
    return m_maxLevel != Off && level != Off && level <= m_maxLevel;
}

template <typename CharT>
void LogSender<CharT>::send(const LogLine<CharT>& line)
{
    appenders.send(line);
}

template class LogSender<char>;

} // namespace quarvel::logger::internal

#include "foundation/sync/sync.h"

namespace quarvel::sync {

void Locker::lock()
{
    m_mutex.lock();
}

void Locker::unlock()
{
    m_mutex.unlock();
}

bool Locker::tryLock()
{
    return m_mutex.try_lock();
}

// Waiters are woken only after the mutex is released, so a woken waiter does
// not immediately block on it again.
void Event::set()
{
    {
        std::lock_guard<std::recursive_mutex> guard(m_mutex);
        m_signalled = true;
    }
    m_wake.notify_all();
}

void Event::reset()
{
    {
        std::lock_guard<std::recursive_mutex> guard(m_mutex);
        m_signalled = false;
    }
    m_wake.notify_all();
}

bool Event::signalled()
{
    std::lock_guard<std::recursive_mutex> guard(m_mutex);
    return m_signalled;
}

} // namespace quarvel::sync

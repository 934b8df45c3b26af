#pragma once
// Guarding of shared state: one recursive lock per guarded value. Operations
// hold a lock only for a copy or a single assignment and never call out while
// holding it (the event's stop predicate is the one exception).

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>

namespace quarvel::sync {

class ILockable {
public:
    virtual ~ILockable() = default;
    virtual void lock() = 0;
    virtual void unlock() = 0;
    virtual bool tryLock() = 0;
};

// The only lock type. Recursive, so a holder may call get/set on a value it
// has already locked for in-place work. Failures of the mutex raise
// std::system_error.
class Locker : public ILockable {
public:
    Locker() = default;
    Locker(const Locker&) = delete;
    Locker& operator=(const Locker&) = delete;

    void lock() override;
    void unlock() override;
    bool tryLock() override;

private:
    std::recursive_mutex m_mutex;
};

// Locks for the length of a scope; a null pointer makes it do nothing.
class ScopedLock {
public:
    explicit ScopedLock(ILockable* lockable) : m_lockable(lockable)
    {
        if (m_lockable)
            m_lockable->lock();
    }
    ~ScopedLock()
    {
        if (m_lockable)
            m_lockable->unlock();
    }
    ScopedLock(const ScopedLock&) = delete;
    ScopedLock& operator=(const ScopedLock&) = delete;

private:
    ILockable* m_lockable;
};

namespace internal {

// A value behind its own lock. Copy in and out with get/set; for in-place work
// (append to a vector, look up in a map) lock the SafeData itself and use
// value() until unlocking. Written either SafeData<Locker, T> or, since every
// instance uses a Locker, SafeData<T>.
template <typename LockOrValue, typename T = void>
class SafeData : public ILockable {
public:
    SafeData() = default;
    SafeData(const SafeData&) = delete;
    SafeData& operator=(const SafeData&) = delete;

    void lock() override { static_cast<ILockable&>(m_lock).lock(); }
    void unlock() override { static_cast<ILockable&>(m_lock).unlock(); }
    bool tryLock() override { return static_cast<ILockable&>(m_lock).tryLock(); }

    T get()
    {
        ScopedLock guard(this);
        return m_value;
    }

    void set(const T& value)
    {
        ScopedLock guard(this);
        if (&value != &m_value)
            m_value = value;
    }

    // Only while this thread holds the lock.
    T& value() { return m_value; }
    const T& value() const { return m_value; }

private:
    LockOrValue m_lock;
    T m_value{};
};

template <typename T>
class SafeData<T, void> : public SafeData<Locker, T> {
};

// Sets a clear flag in one locked step: true when this call set it, false
// when it was set already. A run marks itself running with it, so two runs
// started at once never both go ahead.
inline bool setIfClear(SafeData<Locker, bool>& flag)
{
    ScopedLock guard(&flag);
    if (flag.value())
        return false;
    flag.value() = true;
    return true;
}

} // namespace internal

// A small value (flag, progress, last result) behind its own Locker.
// Destroying it leaves the value alone: an owner whose loop watches a stop
// flag sets that flag itself before it goes.
template <typename T>
class LockedValue {
public:
    explicit LockedValue(T initial = T{})
    {
        ScopedLock guard(&m_lock);
        m_value = initial;
    }
    LockedValue(const LockedValue&) = delete;
    LockedValue& operator=(const LockedValue&) = delete;

    T get()
    {
        ScopedLock guard(&m_lock);
        return m_value;
    }

    void set(T value)
    {
        ScopedLock guard(&m_lock);
        m_value = value;
    }

private:
    Locker m_lock;
    T m_value{};
};

using LockedFlag = LockedValue<bool>;

// A manual-reset wake-up event: once set it stays set until reset.
class Event {
public:
    Event() = default;
    Event(const Event&) = delete;
    Event& operator=(const Event&) = delete;

    void set();
    void reset();

    // Waits until the event is set, `stop` returns true, or `ms` milliseconds
    // pass without any wake-up. Every wake-up that finds the event unset and
    // `stop` false restarts the full time-out. `stop` runs while the event's
    // mutex is held, so it may take only locks that are never held around a
    // call into this event. Returns whether the event is set at the end.
    template <typename Stop>
    bool waitFor(std::uint32_t ms, Stop stop)
    {
        {
            std::unique_lock<std::recursive_mutex> guard(m_mutex);
            for (;;) {
                if (m_signalled || stop())
                    break;
                const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
                if (m_wake.wait_until(guard, deadline) == std::cv_status::timeout) {
                    if (!m_signalled)
                        stop();
                    break;
                }
            }
        }
        return signalled();
    }

private:
    bool signalled();

    bool m_signalled = false;
    std::recursive_mutex m_mutex;
    std::condition_variable_any m_wake;
};

} // namespace quarvel::sync

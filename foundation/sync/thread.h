#pragma once
// One start of a Thread is one asynchronous task of the standard library that
// runs an IRunnable body off the caller's thread and keeps the body's result.

#include "foundation/errors/error_records.h"
#include "foundation/sync/sync.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <future>

namespace quarvel::thread {

// A body's result when it raised instead of returning: the run failed, and
// the thread is no longer running.
constexpr std::int32_t BodyRaised = err::ThreadBodyRaised;

class IRunnable {
public:
    virtual ~IRunnable() = default;
    virtual SErrorCode run(std::uint32_t taskId, std::int64_t parameter) = 0;
};

class IThread {
public:
    // What waitFor and wait report.
    enum EWaitStatus : std::uint32_t {
        Finished = 0,
        TimedOut = 1,
        NoTask = 2,
    };

    virtual ~IThread() = default;
    virtual void setRunnable(IRunnable* runnable) = 0;
    virtual SErrorCode start(std::int64_t parameter) = 0;
    virtual SErrorCode start() = 0;
    virtual std::uint32_t waitFor(std::uint32_t ms) = 0;
    virtual std::uint32_t wait() = 0;
    virtual std::uint32_t taskId() = 0;
    virtual std::uint32_t reserved() = 0;
    virtual bool isRunning() = 0;
    virtual SErrorCode lastResult() = 0;
    virtual std::int32_t customValue() = 0;
    virtual void setCustomValue(std::int32_t value) = 0;
};

// Started and destroyed by one owning thread; any thread may wait for it, also
// while another waits or the owner starts the next task. The destructor waits
// for a body that still runs: the owner tells its body to stop first.
class Thread : public IThread {
public:
    Thread() = default;
    ~Thread() override = default;
    Thread(const Thread&) = delete;
    Thread& operator=(const Thread&) = delete;

    void setRunnable(IRunnable* runnable) override;
    SErrorCode start(std::int64_t parameter) override;
    SErrorCode start() override;
    std::uint32_t waitFor(std::uint32_t ms) override;
    std::uint32_t wait() override;
    std::uint32_t taskId() override;
    std::uint32_t reserved() override;
    bool isRunning() override;
    SErrorCode lastResult() override;
    std::int32_t customValue() override;
    void setCustomValue(std::int32_t value) override;

    // Read by the body when it runs, not when it is started.
    void setTaskId(std::uint32_t taskId);
    // Called on the task's thread as each task's last act, when isRunning
    // already answers false: an owner that had to wait for the end hears of
    // it here instead of blocking. Set before the first start.
    void setEndNotice(std::function<void()> notice);

private:
    void runBody(std::int64_t parameter);

    std::atomic<std::uint32_t> m_taskId{1};
    IRunnable* m_runnable = nullptr;
    std::function<void()> m_endNotice;
    sync::LockedValue<SErrorCode> m_lastResult;
    std::atomic<std::int32_t> m_customValue{0};
    std::atomic<bool> m_running{false};
    // Waiters take a copy under the lock and wait on it, so a wait never
    // touches the handle that a start replaces.
    sync::internal::SafeData<sync::Locker, std::shared_future<void>> m_task;
};

} // namespace quarvel::thread

#include "foundation/sync/thread.h"

#include <chrono>
#include <utility>

namespace quarvel::thread {

namespace {

// 768 hours: long enough to mean "until it ends", short enough to fit the
// 32-bit millisecond time-out.
constexpr std::uint32_t WaitForeverMs = 768u * 60u * 60u * 1000u;

} // namespace

void Thread::setRunnable(IRunnable* runnable)
{
    m_runnable = runnable;
}

void Thread::setEndNotice(std::function<void()> notice)
{
    m_endNotice = std::move(notice);
}

SErrorCode Thread::start(std::int64_t parameter)
{
    if (!m_runnable)
        return err::libError(err::NoRunnable);
    sync::ScopedLock guard(&m_task);
    if (isRunning())
        return err::libError(err::AlreadyRunning);
    m_running = true;
    m_lastResult.set(err::ok());
    try {
        m_task.value() = std::async(std::launch::async, &Thread::runBody, this, parameter).share();
    } catch (...) {
        m_running = false;
        return err::libError(err::TaskNotStarted);
    }
    return err::ok();
}

SErrorCode Thread::start()
{
    return start(0);
}

std::uint32_t Thread::waitFor(std::uint32_t ms)
{
    const std::shared_future<void> task = m_task.get();
    if (!task.valid())
        return NoTask;
    return task.wait_for(std::chrono::milliseconds(ms)) == std::future_status::ready ? Finished : TimedOut;
}

std::uint32_t Thread::wait()
{
    return waitFor(WaitForeverMs);
}

std::uint32_t Thread::taskId()
{
    return m_taskId;
}

void Thread::setTaskId(std::uint32_t taskId)
{
    m_taskId = taskId;
}

std::uint32_t Thread::reserved()
{
    return 0;
}

bool Thread::isRunning()
{
    return m_running;
}

SErrorCode Thread::lastResult()
{
    return m_lastResult.get();
}

std::int32_t Thread::customValue()
{
    return m_customValue;
}

void Thread::setCustomValue(std::int32_t value)
{
    m_customValue = value;
}

// A body that raises must neither leave the thread "running" for ever nor
// read as a success, so the exception becomes the run's result here.
void Thread::runBody(std::int64_t parameter)
{
    if (IRunnable* runnable = m_runnable) {
        SErrorCode result;
        try {
            result = runnable->run(taskId(), parameter);
        } catch (...) {
            result = err::libError(BodyRaised);
        }
        try {
            m_lastResult.set(result);
        } catch (...) {
            // The lock failed: the result is lost, but running must still end.
        }
    }
    m_running = false;
    if (m_endNotice) {
        try {
            m_endNotice();
        } catch (...) {
            // The task has ended all the same; a waiter still sees it end.
        }
    }
}

} // namespace quarvel::thread

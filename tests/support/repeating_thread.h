#pragma once
// A thread that repeats one step until it is stopped, for tests that race the
// code under test. Going out of scope stops and joins it, so an assertion that
// ends the test early leaves no joinable std::thread behind (whose destructor
// would end the whole test program).

#include <atomic>
#include <functional>
#include <thread>
#include <utility>

namespace brevinor::test {

class RepeatingThread {
public:
    explicit RepeatingThread(std::function<void()> step)
        : m_step(std::move(step)), m_thread([this] {
              while (!m_stop)
                  m_step();
          })
    {
    }
    ~RepeatingThread() { stop(); }
    RepeatingThread(const RepeatingThread&) = delete;
    RepeatingThread& operator=(const RepeatingThread&) = delete;

    // Returns once the step that runs has ended; no step runs after.
    void stop()
    {
        m_stop = true;
        if (m_thread.joinable())
            m_thread.join();
    }

private:
    const std::function<void()> m_step;
    std::atomic<bool> m_stop {false};
    std::thread m_thread; // last: starts once the members above exist
};

} // namespace brevinor::test

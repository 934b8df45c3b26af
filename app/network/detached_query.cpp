#include "app/network/detached_query.h"

#include <chrono>
#include <cstdlib>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>

namespace thisapp {

namespace {

// Shared by the waiting caller and the body's thread; whoever goes last
// frees it.
struct SDoneState {
    std::mutex mutex;
    std::condition_variable done;
    bool finished = false;
};

// The bodies still running, in the whole process. Never destroyed: the end
// of main waits on it while static destructors have not run yet, and a body
// may end after they would have.
struct SRunningBodies {
    std::mutex mutex;
    std::condition_variable changed;
    int count = 0;
};

SRunningBodies& runningBodies()
{
    static auto* running = new SRunningBodies;
    return *running;
}

struct SQueryOutcome {
    SSystemProxy answer;
    SErrorCode error;
};

} // namespace

bool runDetached(const std::function<void()>& body, const std::function<bool()>& stop, unsigned pollMs)
{
    auto state = std::make_shared<SDoneState>();
    SRunningBodies& running = runningBodies();
    {
        std::lock_guard<std::mutex> guard(running.mutex);
        ++running.count;
    }
    auto run = [state, work = std::function<void()>(body), &running]() mutable {
        {
            // Gone, with all it holds (libcurl's binding among it), before
            // the count says so.
            const std::function<void()> own = std::move(work);
            work = nullptr;
            try {
                own();
            } catch (...) {
            }
        }
        {
            std::lock_guard<std::mutex> guard(state->mutex);
            state->finished = true;
            state->done.notify_all();
        }
        std::lock_guard<std::mutex> guard(running.mutex);
        --running.count;
        running.changed.notify_all();
    };
    try {
        std::thread(run).detach();
    } catch (const std::system_error&) {
        // No thread to spare: the body runs here, and the wait is its own.
        run();
    }

    std::unique_lock<std::mutex> guard(state->mutex);
    while (!state->finished) {
        if (stop())
            return false;
        state->done.wait_for(guard, std::chrono::milliseconds(pollMs));
    }
    return true;
}

void endProcessIfDetachedWorkRuns(int exitCode, unsigned graceMs)
{
    SRunningBodies& running = runningBodies();
    std::unique_lock<std::mutex> guard(running.mutex);
    if (running.changed.wait_for(guard, std::chrono::milliseconds(graceMs), [&] { return running.count == 0; }))
        return;
    guard.unlock();
    // Only the handlers for this way out run: the log's among them.
    std::quick_exit(exitCode);
}

bool runDetachedQuery(const ProxyQuery& query, SSystemProxy& answer, SErrorCode& error,
                      const std::function<bool()>& stop, unsigned pollMs)
{
    auto outcome = std::make_shared<SQueryOutcome>();
    const auto body = [outcome, query] {
        try {
            outcome->error = query(outcome->answer);
        } catch (...) {
            outcome->error = quarvel::err::libError(quarvel::err::ThreadBodyRaised);
        }
    };
    if (!runDetached(body, stop, pollMs))
        return false;
    answer = outcome->answer;
    error = outcome->error;
    return true;
}

} // namespace thisapp

#include "app/network/detached_query.h"

#include <chrono>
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

struct SQueryOutcome {
    SSystemProxy answer;
    SErrorCode error;
};

} // namespace

bool runDetached(const std::function<void()>& body, const std::function<bool()>& stop, unsigned pollMs)
{
    auto state = std::make_shared<SDoneState>();
    const auto run = [state, body] {
        try {
            body();
        } catch (...) {
        }
        std::lock_guard<std::mutex> guard(state->mutex);
        state->finished = true;
        state->done.notify_all();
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

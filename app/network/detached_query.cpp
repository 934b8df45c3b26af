#include "app/network/detached_query.h"

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>

namespace thisapp {

namespace {

// Shared by the waiting caller and the query's thread; whoever goes last
// frees it.
struct SQueryState {
    std::mutex mutex;
    std::condition_variable done;
    bool finished = false;
    quarvel::web::internal::NetProxy<char> proxy;
    SErrorCode error;
};

} // namespace

bool runDetachedQuery(const ProxyQuery& query, quarvel::web::internal::NetProxy<char>& proxy, SErrorCode& error,
                      const std::function<bool()>& stop, unsigned pollMs)
{
    auto state = std::make_shared<SQueryState>();
    const auto body = [state, query] {
        quarvel::web::internal::NetProxy<char> found;
        SErrorCode outcome;
        try {
            outcome = query(found);
        } catch (...) {
            outcome = quarvel::err::libError(quarvel::err::ThreadBodyRaised);
        }
        std::lock_guard<std::mutex> guard(state->mutex);
        state->proxy = found;
        state->error = outcome;
        state->finished = true;
        state->done.notify_all();
    };
    try {
        std::thread(body).detach();
    } catch (const std::system_error&) {
        // No thread to spare: the query runs here, and the wait is its own.
        body();
    }

    std::unique_lock<std::mutex> guard(state->mutex);
    while (!state->finished) {
        if (stop())
            return false;
        state->done.wait_for(guard, std::chrono::milliseconds(pollMs));
    }
    proxy = state->proxy;
    error = state->error;
    return true;
}

} // namespace thisapp

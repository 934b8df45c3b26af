#pragma once
// Millisecond tick since boot, in place of GetTickCount. The tick is 32 bits
// and wraps after about 49.7 days: compare two ticks only by their difference.

#include <cstdint>

namespace quarvel::platform {

using Tick = std::uint32_t;

// A source of ticks; calculators take one so tests can drive time by hand.
class IClock {
public:
    virtual ~IClock() = default;
    virtual Tick tickCount() const = 0;
};

// Milliseconds since boot, counting time spent suspended.
Tick tickCount();

// The process-wide clock over tickCount(); lives for the whole run.
const IClock& systemClock();

// True once `interval` milliseconds have passed from `since` to `now`, also
// across a wrap of the tick.
constexpr bool tickIntervalPassed(Tick since, Tick now, std::uint32_t interval)
{
    return static_cast<Tick>(now - since) >= interval;
}

} // namespace quarvel::platform

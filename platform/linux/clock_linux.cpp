#include "platform/clock.h"

#include <ctime>

namespace quarvel::platform {

namespace {

class SystemClock final : public IClock {
public:
    Tick tickCount() const override { return platform::tickCount(); }
};

} // namespace

Tick tickCount()
{
    timespec ts{};
    if (::clock_gettime(CLOCK_BOOTTIME, &ts) != 0)
        ::clock_gettime(CLOCK_MONOTONIC, &ts);
    const auto ms = static_cast<std::uint64_t>(ts.tv_sec) * 1000u + static_cast<std::uint64_t>(ts.tv_nsec) / 1000000u;
    return static_cast<Tick>(ms);
}

const IClock& systemClock()
{
    static const SystemClock clock;
    return clock;
}

} // namespace quarvel::platform

#pragma once
// Time left for the running calculation, from the throughput of the last 1024
// progress intervals. Used by the interface thread only, so it has no lock.

#include "platform/clock.h"

#include <cstdint>
#include <vector>

class CRemainingTimeEstimator {
public:
    struct SSample {
        std::uint32_t elapsedMs = 0;
        std::uint64_t bytes = 0;
    };

    // Estimates are cut off here: about 136 years, far beyond any file, and
    // small enough that hours, minutes and seconds fit their 32-bit outputs.
    static constexpr double maxEstimateSeconds = 4294967295.0;

    explicit CRemainingTimeEstimator(const quarvel::platform::IClock& clock = quarvel::platform::systemClock());

    // A new calculation: it starts from no samples.
    void reset(std::uint64_t totalBytes);
    void clear();
    // False only when no estimate can be made at this time; the outputs are 0 then.
    bool update(std::uint64_t processed, std::uint32_t& hours, std::uint32_t& minutes, std::uint32_t& seconds);
    double estimateSeconds(std::uint64_t remaining) const;

    const std::vector<SSample>& samples() const { return m_samples; }

private:
    void addSample(const SSample& sample);

    const quarvel::platform::IClock& m_clock;
    std::uint64_t m_totalBytes = 0;
    quarvel::platform::Tick m_lastTick = 0;
    std::uint64_t m_lastProcessedBytes = 0;
    std::uint64_t m_ringIndex = 0;
    std::uint64_t m_capacity = 1024;
    std::vector<SSample> m_samples;
};

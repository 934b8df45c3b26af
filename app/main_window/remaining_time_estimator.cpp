#include "app/main_window/remaining_time_estimator.h"

CRemainingTimeEstimator::CRemainingTimeEstimator(const quarvel::platform::IClock& clock) : m_clock(clock) {}

void CRemainingTimeEstimator::reset(std::uint64_t totalBytes)
{
    m_capacity = 1024;
    m_totalBytes = totalBytes;
    m_lastTick = m_clock.tickCount();
    m_lastProcessedBytes = 0;
    m_ringIndex = 0;
    // Another file or algorithm hashes at another speed: the samples of an
    // earlier run would bend this one's estimate for as long as they fill the ring.
    m_samples.clear();
    if (m_samples.capacity() < m_capacity)
        m_samples.reserve(m_capacity);
}

void CRemainingTimeEstimator::clear()
{
    m_totalBytes = 0;
    m_lastTick = 0;
    m_lastProcessedBytes = 0;
    m_ringIndex = 0;
    m_samples.clear();
}

bool CRemainingTimeEstimator::update(std::uint64_t processed, std::uint32_t& hours, std::uint32_t& minutes,
                                     std::uint32_t& seconds)
{
    hours = 0;
    minutes = 0;
    seconds = 0;
    if (m_totalBytes == 0 || processed == 0 || processed >= m_totalBytes || processed < m_lastProcessedBytes)
        return true;

    // Ticks are compared by their difference, so the wrap of the 32-bit
    // counter after 49.7 days yields the true interval instead of stopping
    // the estimate for the rest of the calculation.
    const quarvel::platform::Tick now = m_clock.tickCount();
    const std::uint32_t elapsed = static_cast<std::uint32_t>(now - m_lastTick);
    if (elapsed != 0)
        addSample({elapsed, processed - m_lastProcessedBytes});

    double estimate = estimateSeconds(m_totalBytes - processed);
    m_lastTick = now;
    m_lastProcessedBytes = processed;

    // A few bytes in a long interval can give an estimate beyond any integer
    // type; converting that would be undefined, so it is held at the limit.
    if (!(estimate > 0.0))
        estimate = 0.0;
    else if (estimate > maxEstimateSeconds)
        estimate = maxEstimateSeconds;
    const auto total = static_cast<std::uint64_t>(estimate);
    hours = static_cast<std::uint32_t>(total / 3600);
    minutes = static_cast<std::uint32_t>(total % 3600 / 60);
    seconds = static_cast<std::uint32_t>(total % 60);
    return true;
}

double CRemainingTimeEstimator::estimateSeconds(std::uint64_t remaining) const
{
    if (remaining == 0 || m_samples.empty())
        return 0.0;
    double ms = 0.0;
    double bytes = 0.0;
    for (const SSample& sample : m_samples) {
        ms += static_cast<double>(sample.elapsedMs);
        bytes += static_cast<double>(sample.bytes);
    }
    if (bytes == 0.0)
        return 0.0;
    return ms / 1000.0 * static_cast<double>(remaining) / bytes;
}

void CRemainingTimeEstimator::addSample(const SSample& sample)
{
    if (m_samples.size() < m_capacity) {
        m_samples.push_back(sample);
        m_ringIndex = 0;
        return;
    }
    m_samples[m_ringIndex] = sample;
    m_ringIndex = (m_ringIndex + 1) % m_capacity;
}

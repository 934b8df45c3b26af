#include "hash_test_doubles.h"

#include <algorithm>
#include <cstring>
#include <sstream>

namespace hashtest {

std::string describe(const SError& e)
{
    std::ostringstream out;
    out << e.type << '/' << e.code << '/' << e.subType << '/' << e.subCode;
    return out.str();
}

ScriptedStream::ScriptedStream(std::vector<std::uint8_t> data)
    : ScriptedStream(data, static_cast<std::int64_t>(data.size()))
{
}

ScriptedStream::ScriptedStream(std::vector<std::uint8_t> data, std::int64_t announcedSize)
    : m_data(std::move(data)), m_announcedSize(announcedSize)
{
}

bool ScriptedStream::read(std::uint8_t* buffer, std::int32_t size, std::uint32_t* got)
{
    const std::size_t index = m_requested.size();
    m_requested.push_back(size);
    if (beforeRead)
        beforeRead(index);
    m_lastError = {};
    if (const auto failure = m_failures.find(index); failure != m_failures.end()) {
        m_lastError = failure->second;
        return false;
    }
    if (m_empty.count(index)) {
        *got = 0;
        return true;
    }
    const std::size_t n = std::min<std::size_t>(static_cast<std::size_t>(std::max(size, 0)), m_data.size() - m_position);
    if (n > 0)
        std::memcpy(buffer, m_data.data() + m_position, n);
    m_position += n;
    *got = static_cast<std::uint32_t>(n);
    if (const auto overstated = m_overstated.find(index); overstated != m_overstated.end())
        *got = static_cast<std::uint32_t>(std::max(size, 0)) + overstated->second;
    return true;
}

void RecordingCallback::onHashStarted(void* user)
{
    events.push_back("started");
    users.push_back(user);
    if (onStarted)
        onStarted();
}

void RecordingCallback::onHashProgress(std::int64_t processed, float percent, void* user)
{
    std::ostringstream line;
    line << "progress " << processed << ' ' << percent;
    events.push_back(line.str());
    users.push_back(user);
    if (onProgress)
        onProgress(processed);
}

void RecordingCallback::onHashFinished(bool canceled, const SError& error, void* user)
{
    events.push_back(std::string("finished ") + (canceled ? "canceled " : "") + describe(error));
    users.push_back(user);
}

quarvel::platform::Tick FakeClock::tickCount() const
{
    const std::size_t i = std::min<std::size_t>(static_cast<std::size_t>(m_reads), m_ticks.size() - 1);
    ++m_reads;
    return m_ticks[i];
}

std::vector<std::uint8_t> countingBytes(std::size_t n)
{
    std::vector<std::uint8_t> bytes(n);
    for (std::size_t i = 0; i < n; ++i)
        bytes[i] = static_cast<std::uint8_t>(i);
    return bytes;
}

} // namespace hashtest

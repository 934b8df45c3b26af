#pragma once
// Doubles for driving a calculator by hand: a stream that follows a script, a
// callback that records what it hears, and a clock that tells scripted ticks.

#include "crypto/hash_interfaces.h"
#include "platform/clock.h"

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace hashtest {

std::string describe(const SError& e);

// Delivers `data` in the sizes asked for, announcing `announcedSize`, and then
// reads of nothing. Single reads can be scripted to fail or to deliver
// nothing, and a hook runs before each read.
class ScriptedStream : public quarvel::io::internal::IIStream<char> {
public:
    explicit ScriptedStream(std::vector<std::uint8_t> data);
    ScriptedStream(std::vector<std::uint8_t> data, std::int64_t announcedSize);

    void failRead(std::size_t index, SErrorCode error) { m_failures[index] = error; }
    void deliverNothingAt(std::size_t index) { m_empty[index] = true; }
    // The read delivers what it can but claims `extra` bytes more than it was asked for.
    void overstateAt(std::size_t index, std::uint32_t extra) { m_overstated[index] = extra; }
    // More data at the end, as a file that is still being written gets; the
    // announced size stays. Call from beforeRead, on the reading thread.
    void append(const std::vector<std::uint8_t>& more) { m_data.insert(m_data.end(), more.begin(), more.end()); }
    std::function<void(std::size_t index)> beforeRead;

    // The sizes asked for, one entry per read.
    const std::vector<std::int32_t>& requested() const { return m_requested; }

    bool isAtBegin() const override { return m_position == 0 && !m_data.empty(); }
    bool isAtEnd() const override { return m_position >= m_data.size(); }
    bool read(std::uint8_t* buffer, std::int32_t size, std::uint32_t* got) override;
    std::int64_t size() const override { return m_announcedSize; }
    SErrorCode lastError() const override { return m_lastError; }

private:
    std::vector<std::uint8_t> m_data;
    std::int64_t m_announcedSize;
    std::size_t m_position = 0;
    std::map<std::size_t, SErrorCode> m_failures;
    std::map<std::size_t, bool> m_empty;
    std::map<std::size_t, std::uint32_t> m_overstated;
    std::vector<std::int32_t> m_requested;
    SErrorCode m_lastError;
};

// Writes each notification as one line: "started", "progress <bytes> <percent>",
// "finished <canceled> <error>".
class RecordingCallback : public quarvel::crypto::IHashCallback {
public:
    void onHashStarted(void* user) override;
    void onHashProgress(std::int64_t processed, float percent, void* user) override;
    void onHashFinished(bool canceled, const SError& error, void* user) override;

    std::function<void()> onStarted;
    std::function<void(std::int64_t processed)> onProgress;
    std::vector<std::string> events;
    std::vector<void*> users;
};

// Hands out the scripted ticks in turn, then repeats the last one.
class FakeClock : public quarvel::platform::IClock {
public:
    explicit FakeClock(std::vector<quarvel::platform::Tick> ticks = {1000}) : m_ticks(std::move(ticks)) {}
    quarvel::platform::Tick tickCount() const override;
    int reads() const { return m_reads; }

private:
    std::vector<quarvel::platform::Tick> m_ticks;
    mutable int m_reads = 0;
};

std::vector<std::uint8_t> countingBytes(std::size_t n);

} // namespace hashtest

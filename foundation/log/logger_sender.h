#pragma once
// The process-wide sender: the maximum level and the appenders every record
// is sent to.

#include "foundation/log/logger_appenders.h"
#include "foundation/log/logger_line.h"

#include <cstdint>

namespace quarvel::logger::internal {

template <typename CharT>
class ILogSenderBase {
public:
    virtual ~ILogSenderBase() = default;
    virtual std::uint64_t addRef() = 0;
    virtual std::uint64_t release() = 0;
    virtual bool isEnabled(ELogLevel level) = 0;
    virtual void send(const LogLine<CharT>& line) = 0;
};

template <typename CharT>
class LogSender final : public ILogSenderBase<CharT> {
public:
    // Creates the sender (count 1, level 0, no appenders) when there is none.
    // Adds no reference; never null.
    static LogSender* instance();

    // Drops one reference of the current sender and returns the count left; 0
    // when there is no sender. At 0 the sender and its appenders are destroyed.
    static std::uint64_t releaseInstance();

    // Sets the level of the current sender (creating it when there is none).
    static void setMaxLevel(ELogLevel level);

    std::uint64_t addRef() override;
    std::uint64_t release() override;
    bool isEnabled(ELogLevel level) override;
    void send(const LogLine<CharT>& line) override;

    LogAppenders<CharT> appenders;

private:
    LogSender() = default;
    ~LogSender() override = default;

    // Under the instance mutex.
    std::uint64_t applyReleaseRule();

    ELogLevel m_maxLevel = Off;     // under the level mutex
    std::uint64_t m_refCount = 1;   // under the instance mutex
};

} // namespace quarvel::logger::internal

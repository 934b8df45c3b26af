#pragma once
// The log record: a short-lived text stream that one statement fills and that
// sends itself to the sender when the statement ends.

#include "foundation/errors/error_records.h"
#include "foundation/log/logger_line.h"
#include "foundation/log/logger_sender.h"

#include <cstdint>
#include <sstream>
#include <string>
#include <type_traits>

namespace quarvel::logger {

// The 64-bit integer type that std::int64_t is not (long long on LP64 systems,
// long where long is 32 bits): both have an overload, so each prints as a number.
using OtherLong = std::conditional_t<std::is_same_v<std::int64_t, long>, long long, long>;
using OtherULong = std::make_unsigned_t<OtherLong>;

// Operations marked "gated" do nothing unless the record has a sender that has
// the record's level enabled at the moment of the call.
class ILogRecBase {
public:
    virtual ~ILogRecBase() = default;

    // Gated. Every pair prints as type "/" code in the current base, zero pairs
    // included; pairs are separated by ",".
    virtual ILogRecBase& operator<<(const SErrorChain& value) = 0;
    virtual ILogRecBase& operator<<(const SError& value) = 0;
    virtual ILogRecBase& operator<<(const SErrorCode& value) = 0;
    // Gated.
    virtual ILogRecBase& operator<<(const void* value) = 0;
    virtual ILogRecBase& operator<<(long double value) = 0;
    virtual ILogRecBase& operator<<(double value) = 0;
    virtual ILogRecBase& operator<<(float value) = 0;
    virtual ILogRecBase& operator<<(std::uint64_t value) = 0;
    virtual ILogRecBase& operator<<(std::int64_t value) = 0;
    virtual ILogRecBase& operator<<(OtherULong value) = 0;
    virtual ILogRecBase& operator<<(OtherLong value) = 0;
    virtual ILogRecBase& operator<<(unsigned int value) = 0;
    virtual ILogRecBase& operator<<(int value) = 0;
    virtual ILogRecBase& operator<<(unsigned short value) = 0;
    virtual ILogRecBase& operator<<(short value) = 0;
    virtual ILogRecBase& operator<<(bool value) = 0; // "1" or "0"
    // Not gated: strings are cheap to collect. Null C strings add nothing;
    // wide text is written as UTF-8.
    virtual ILogRecBase& operator<<(const std::u16string& value) = 0;
    virtual ILogRecBase& operator<<(const char16_t* value) = 0;
    virtual ILogRecBase& operator<<(const std::string& value) = 0;
    virtual ILogRecBase& operator<<(const char* value) = 0;
    // Not gated: lets a function of the record be streamed like a manipulator.
    virtual ILogRecBase& operator<<(ILogRecBase& (*function)(ILogRecBase&)) = 0;

    // Gated.
    virtual void endl() = 0;
    virtual void dec() = 0;
    virtual void hex() = 0;
    virtual void fixed() = 0;
    virtual void scientific() = 0;

    // Sends the record now. The text is emptied, so the end of the statement
    // sends only what is streamed after this call.
    virtual void end() = 0;
};

namespace internal {

template <typename CharT>
class LogRec_Impl : public ILogRecBase {
public:
    LogRec_Impl(ILogSenderBase<CharT>* sender, ELogLevel level, const std::basic_string<CharT>& tag);
    ~LogRec_Impl() override;
    LogRec_Impl(const LogRec_Impl&) = delete;
    LogRec_Impl& operator=(const LogRec_Impl&) = delete;

    using ILogRecBase::operator<<;
    ILogRecBase& operator<<(const SErrorChain& value) override;
    ILogRecBase& operator<<(const SError& value) override;
    ILogRecBase& operator<<(const SErrorCode& value) override;
    ILogRecBase& operator<<(const void* value) override;
    ILogRecBase& operator<<(long double value) override;
    ILogRecBase& operator<<(double value) override;
    ILogRecBase& operator<<(float value) override;
    ILogRecBase& operator<<(std::uint64_t value) override;
    ILogRecBase& operator<<(std::int64_t value) override;
    ILogRecBase& operator<<(OtherULong value) override;
    ILogRecBase& operator<<(OtherLong value) override;
    ILogRecBase& operator<<(unsigned int value) override;
    ILogRecBase& operator<<(int value) override;
    ILogRecBase& operator<<(unsigned short value) override;
    ILogRecBase& operator<<(short value) override;
    ILogRecBase& operator<<(bool value) override;
    ILogRecBase& operator<<(ILogRecBase& (*function)(ILogRecBase&)) override;

    void endl() override;
    void dec() override;
    void hex() override;
    void fixed() override;
    void scientific() override;
    void end() override;

protected:
    std::basic_ostream<CharT>& stream() { return m_stream; }

private:
    bool enabled();
    template <typename T>
    ILogRecBase& put(const T& value);
    void sendNow();

    ILogSenderBase<CharT>* m_sender;
    LogLine<CharT> m_line;
    std::basic_stringstream<CharT> m_stream;
    bool m_ended = false; // sent by end() and nothing streamed since
};

template <typename CharT>
class LogRec final : public LogRec_Impl<CharT> {
public:
    using LogRec_Impl<CharT>::LogRec_Impl;
    using LogRec_Impl<CharT>::operator<<;

    ILogRecBase& operator<<(const std::u16string& value) override;
    ILogRecBase& operator<<(const char16_t* value) override;
    ILogRecBase& operator<<(const std::string& value) override;
    ILogRecBase& operator<<(const char* value) override;
};

} // namespace internal
} // namespace quarvel::logger

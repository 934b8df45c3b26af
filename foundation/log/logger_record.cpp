/*
 * Collects the text of one log statement in a string stream and hands the finished line to the
 * sender. The constructor takes a reference on the sender and fixes level, tag and ids; the stream
 * operators then append, numbers and errors through the level check, strings without it. Both
 * end() and the destructor go through sendNow(), which stamps the time and sends. The destructor
 * then gives the reference back.
 */
#include "foundation/log/logger_record.h"

#include "foundation/text/strings.h"
#include "platform/local_time.h"
#include "platform/process.h"

#include <ios>

namespace quarvel::logger::internal {

template <typename CharT>
LogRec_Impl<CharT>::LogRec_Impl(ILogSenderBase<CharT>* sender, ELogLevel level, const std::basic_string<CharT>& tag)
    : m_sender(sender)
{
    // This reference keeps the sender alive until the destructor, even if releaseInstance() runs
    // in between.
    if (m_sender)
        m_sender->addRef();
    m_line.level = level;
    m_line.tag = tag;
    // Both fit: Linux process and thread ids are pid_t, 32 bits wide.
    m_line.processId = static_cast<std::uint32_t>(platform::currentProcessId());
    m_line.threadId = static_cast<std::uint32_t>(platform::currentThreadId());
}

template <typename CharT>
LogRec_Impl<CharT>::~LogRec_Impl()
{
    // A record that had no end() is sent even when its text is empty. After end() only new text
    // counts: streaming "x" then sends a second line "x". Sending comes before release(), which
    // may destroy the sender.
    if (!(m_ended && m_stream.str().empty()))
        sendNow();
    if (m_sender)
        m_sender->release();
}

template <typename CharT>
bool LogRec_Impl<CharT>::enabled()
{
    // Asked anew for each gated call, so a level change in mid-statement can keep some values and
    // drop others.
    return m_sender && m_sender->isEnabled(m_line.level);
}

template <typename CharT>
template <typename T>
ILogRecBase& LogRec_Impl<CharT>::put(const T& value)
{
    if (enabled())
        m_stream << value;
    return *this;
}

template <typename CharT>
void LogRec_Impl<CharT>::sendNow()
{
    if (!m_sender)
        return;
    m_stream.flush();
    if (m_sender->isEnabled(m_line.level)) {
        // Time of sending, not of construction: a line sent by end() and a later one from the same
        // record each get their own.
        m_line.time = platform::toFileTime(platform::localTimeNow());
        m_line.text = m_stream.str();
        m_sender->send(m_line);
    }
    // Resets the error flags only; the collected text stays in the stream, so end() has to empty
    // it itself.
    m_stream.clear();
    m_line.text.clear();
}

template <typename CharT>
ILogRecBase& LogRec_Impl<CharT>::operator<<(const SErrorChain& value)
{
    // The pairs 3/16, 0/0 and 0/0 give "3/16,0/0,0/0", or "3/10,0/0,0/0" after hex().
    if (enabled()) {
        m_stream << value.first.type << '/' << value.first.code << ',' << value.second.type << '/'
                 << value.second.code << ',' << value.third.type << '/' << value.third.code;
    }
    return *this;
}

template <typename CharT>
ILogRecBase& LogRec_Impl<CharT>::operator<<(const SError& value)
{
    if (enabled())
        m_stream << value.type << '/' << value.code << ',' << value.subType << '/' << value.subCode;
    return *this;
}

template <typename CharT>
ILogRecBase& LogRec_Impl<CharT>::operator<<(const SErrorCode& value)
{
    if (enabled())
        m_stream << value.type << '/' << value.code;
    return *this;
}

template <typename CharT>
ILogRecBase& LogRec_Impl<CharT>::operator<<(const void* value)
{
    return put(value);
}

template <typename CharT>
ILogRecBase& LogRec_Impl<CharT>::operator<<(long double value)
{
    return put(value);
}

template <typename CharT>
ILogRecBase& LogRec_Impl<CharT>::operator<<(double value)
{
    return put(value);
}

template <typename CharT>
ILogRecBase& LogRec_Impl<CharT>::operator<<(float value)
{
    return put(value);
}

template <typename CharT>
ILogRecBase& LogRec_Impl<CharT>::operator<<(std::uint64_t value)
{
    return put(value);
}

template <typename CharT>
ILogRecBase& LogRec_Impl<CharT>::operator<<(std::int64_t value)
{
    return put(value);
}

template <typename CharT>
ILogRecBase& LogRec_Impl<CharT>::operator<<(OtherULong value)
{
    return put(value);
}

template <typename CharT>
ILogRecBase& LogRec_Impl<CharT>::operator<<(OtherLong value)
{
    return put(value);
}

template <typename CharT>
ILogRecBase& LogRec_Impl<CharT>::operator<<(unsigned int value)
{
    return put(value);
}

template <typename CharT>
ILogRecBase& LogRec_Impl<CharT>::operator<<(int value)
{
    return put(value);
}

template <typename CharT>
ILogRecBase& LogRec_Impl<CharT>::operator<<(unsigned short value)
{
    return put(value);
}

template <typename CharT>
ILogRecBase& LogRec_Impl<CharT>::operator<<(short value)
{
    return put(value);
}

template <typename CharT>
ILogRecBase& LogRec_Impl<CharT>::operator<<(bool value)
{
    // Digits whatever the stream's boolalpha flag.
    return put(value ? 1 : 0);
}

template <typename CharT>
ILogRecBase& LogRec_Impl<CharT>::operator<<(ILogRecBase& (*function)(ILogRecBase&))
{
    // The function gets the record itself, so it can call hex() or end() on it; each such call
    // applies its own gate.
    return function(*this);
}

template <typename CharT>
void LogRec_Impl<CharT>::endl()
{
    if (enabled()) {
        // Adds a line break inside the text and sends nothing; what follows stays in the same
        // record.
        m_stream << '\n';
        m_stream.flush();
    }
}

template <typename CharT>
void LogRec_Impl<CharT>::dec()
{
    if (enabled())
        m_stream << std::dec;
}

template <typename CharT>
void LogRec_Impl<CharT>::hex()
{
    // Stays in force for later integers of this record until dec(): 255 prints as ff, an int of -1
    // as ffffffff.
    if (enabled())
        m_stream << std::hex;
}

template <typename CharT>
void LogRec_Impl<CharT>::fixed()
{
    if (enabled())
        m_stream << std::fixed;
}

template <typename CharT>
void LogRec_Impl<CharT>::scientific()
{
    if (enabled())
        m_stream << std::scientific;
}

template <typename CharT>
void LogRec_Impl<CharT>::end()
{
    sendNow();
    // Otherwise the end of the statement would send the same text a second time.
    m_stream.str({});
    m_ended = true;
}

template <typename CharT>
ILogRecBase& LogRec<CharT>::operator<<(const std::u16string& value)
{
    this->stream() << util::wideToUtf8(value);
    return *this;
}

template <typename CharT>
ILogRecBase& LogRec<CharT>::operator<<(const char16_t* value)
{
    if (value)
        *this << std::u16string(value);
    return *this;
}

template <typename CharT>
ILogRecBase& LogRec<CharT>::operator<<(const std::string& value)
{
    this->stream() << value;
    return *this;
}

template <typename CharT>
ILogRecBase& LogRec<CharT>::operator<<(const char* value)
{
    if (value)
        this->stream() << value;
    return *this;
}

// The member templates are defined in this source, so other sources can link only to what is
// instantiated here; another CharT needs its own lines.
template class LogRec_Impl<char>;
template class LogRec<char>;

} // namespace quarvel::logger::internal

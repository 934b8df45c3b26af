#include "foundation/log/logger.h"

namespace quarvel::logger {

using internal::ILogSenderBase;
using internal::LogRec;
using internal::LogSender;

LogRec<char> logError(ILogSenderBase<char>* sender, const std::string& tag)
{
    return LogRec<char>(sender, Error, tag);
}

LogRec<char> logInformation(ILogSenderBase<char>* sender, const std::string& tag)
{
    return LogRec<char>(sender, Information, tag);
}

LogRec<char> logDebug(ILogSenderBase<char>* sender, const std::string& tag)
{
    return LogRec<char>(sender, Debug, tag);
}

LogRec<char> logTrace(ILogSenderBase<char>* sender, const std::string& tag)
{
    return LogRec<char>(sender, Trace, tag);
}

LogRec<char> logError(const std::string& tag)
{
    return logError(LogSender<char>::instance(), tag);
}

LogRec<char> logInformation(const std::string& tag)
{
    return logInformation(LogSender<char>::instance(), tag);
}

LogRec<char> logDebug(const std::string& tag)
{
    return logDebug(LogSender<char>::instance(), tag);
}

LogRec<char> logTrace(const std::string& tag)
{
    return logTrace(LogSender<char>::instance(), tag);
}

bool isEnabled(ELogLevel level)
{
    return LogSender<char>::instance()->isEnabled(level);
}

} // namespace quarvel::logger

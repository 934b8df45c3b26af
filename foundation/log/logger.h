#pragma once
// Logging: ask the sender whether a level is enabled, then stream into a record
// made for a tag; the record sends itself at the end of the statement:
//
//   auto* log = quarvel::logger::internal::LogSender<char>::instance();
//   if (log->isEnabled(quarvel::logger::Error))
//       quarvel::logger::logError(log, "calculateHash") << "open failed: " << error;

#include "foundation/log/logger_levels.h"
#include "foundation/log/logger_record.h"
#include "foundation/log/logger_sender.h"

#include <string>

namespace quarvel::logger {

// The sender may be null: the record then collects text but never sends.
internal::LogRec<char> logError(internal::ILogSenderBase<char>* sender, const std::string& tag);
internal::LogRec<char> logInformation(internal::ILogSenderBase<char>* sender, const std::string& tag);
internal::LogRec<char> logDebug(internal::ILogSenderBase<char>* sender, const std::string& tag);
internal::LogRec<char> logTrace(internal::ILogSenderBase<char>* sender, const std::string& tag);

// The same for the process-wide sender.
internal::LogRec<char> logError(const std::string& tag);
internal::LogRec<char> logInformation(const std::string& tag);
internal::LogRec<char> logDebug(const std::string& tag);
internal::LogRec<char> logTrace(const std::string& tag);

} // namespace quarvel::logger

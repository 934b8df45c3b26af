#pragma once
// Logging: ask whether a level is enabled, then stream into a record made for
// a tag; the record sends itself at the end of the statement:
//
//   if (quarvel::logger::isEnabled(quarvel::logger::Error))
//       quarvel::logger::logError("calculateHash") << "open failed: " << error;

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

// Whether the process-wide sender sends records of `level`: asked first where
// building a record's text costs something, or where what is not logged now
// is kept for later.
bool isEnabled(ELogLevel level);

} // namespace quarvel::logger

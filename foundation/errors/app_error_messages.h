#pragma once
// The application's text source for user messages: the system's text for an
// operating-system error number (type 1) and translated texts for the
// program's own codes (type 5) that the user can meet.
//
// Use: thisapp::CErrMsg().message("Failed to calculate hash.", error) gives
// "Hash calculation was stopped (error: 5/1004)". The type-5 texts go through
// QObject::tr, so translations list them under the context "QObject"; use it
// in the interface thread.

#include "foundation/errors/error_messages.h"

#include <cstdint>
#include <string>

namespace thisapp {

class CErrMsg : public quarvel::err::internal::CErrMsgBuilder<char> {
public:
    // Type 1: `text` becomes the system text (empty when there is none), and
    // the answer is whether it is non-empty. Type 5: the UTF-8 translation of
    // the code's text, true when the code has one. Otherwise false, and `text`
    // is left as it was.
    bool getText(std::int32_t type, std::int32_t code, std::string& text) override;
};

// The operating system's text for an error number, trimmed; empty when the
// system has none.
std::string win32ErrorText(std::int32_t code);

} // namespace thisapp

#pragma once
// The user message of an error record: the first known text of its non-zero
// codes (or a default text), then "(error: " with the codes and ")".

#include "foundation/errors/error_records.h"

#include <cstdint>
#include <string>

namespace quarvel::err::internal {

template <typename CharT>
class CErrMsgBuilder {
public:
    virtual ~CErrMsgBuilder() = default;

    // The text source: true when it has a text for the pair and wrote it into `text`.
    virtual bool getText(std::int32_t type, std::int32_t code, std::basic_string<CharT>& text) = 0;

    // Empty when every code is 0, even with a default text.
    void buildMessage(const std::basic_string<CharT>& defaultText, const SErrorCode& first, const SErrorCode& second,
                      const SErrorCode& third, std::basic_string<CharT>& message);

    std::basic_string<CharT> message(const std::basic_string<CharT>& defaultText, const SError& error);
    std::basic_string<CharT> message(const std::basic_string<CharT>& defaultText, const SErrorCode& error);
};

} // namespace quarvel::err::internal

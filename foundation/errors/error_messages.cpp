/*
 * Builds the sentence shown for up to three error pairs. Both message() forms fill the unused
 * pairs with zeros and hand over to buildMessage(), which asks the virtual getText() for words and
 * errorText() for the numbers. The words come from the first pair that has any, while the numbers
 * cover the later failures too.
 */
#include "foundation/errors/error_messages.h"

#include "foundation/text/strings.h"

namespace quarvel::err::internal {

template <typename CharT>
void CErrMsgBuilder<CharT>::buildMessage(const std::basic_string<CharT>& defaultText, const SErrorCode& first,
                                         const SErrorCode& second, const SErrorCode& third,
                                         std::basic_string<CharT>& message)
{
    if (first.code == 0 && second.code == 0 && third.code == 0) {
        message.clear();
        return;
    }
    std::basic_string<CharT> text;
    bool found = false;
    for (const SErrorCode* pair : {&first, &second, &third}) {
        if (pair->code == 0 || !getText(pair->type, pair->code, text))
            continue;
        // A text of blanks alone counts as none, so the search goes on to the next pair.
        util::trim(text);
        if (!text.empty()) {
            found = true;
            break;
        }
    }
    if (!found) {
        // Also overwrites what a failed or blank lookup may have left in text.
        text = defaultText;
        util::trim(text);
    }
    message = text;
    // With no words at all the result is just the codes, as in "(error: 5/1004)", without a
    // leading space.
    if (!message.empty())
        message += ' ';
    message += "(error: ";
    message += errorText(first, second, third);
    message += ')';
}

template <typename CharT>
std::basic_string<CharT> CErrMsgBuilder<CharT>::message(const std::basic_string<CharT>& defaultText,
                                                        const SError& error)
{
    std::basic_string<CharT> result;
    buildMessage(defaultText, {error.type, error.code}, {error.subType, error.subCode}, {}, result);
    return result;
}

template <typename CharT>
std::basic_string<CharT> CErrMsgBuilder<CharT>::message(const std::basic_string<CharT>& defaultText,
                                                        const SErrorCode& error)
{
    std::basic_string<CharT> result;
    buildMessage(defaultText, error, {}, {}, result);
    return result;
}

// The member bodies are visible only here, so another character type would need its own
// instantiation to link.
template class CErrMsgBuilder<char>;

} // namespace quarvel::err::internal

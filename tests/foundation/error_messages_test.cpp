/*
 * Checks how the message builder turns up to three error pairs into one line for the user.
 * buildMessage asks getText for the pairs with a non-zero code in order, takes the first text that
 * is not blank, falls back to the default text and adds the codes in brackets. The message forms
 * do the same for a whole error record or a single pair. FakeTexts supplies the texts and logs
 * each question, so the tests can check the search as well as its result.
 */
#include "foundation/errors/error_messages.h"
#include "platform/errors.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

using quarvel::err::internal::CErrMsgBuilder;

namespace {

// A text source with the system's texts for type 1 and a fixed table for the
// other types; it remembers which pairs it was asked for.
class FakeTexts : public CErrMsgBuilder<char> {
public:
    bool getText(std::int32_t type, std::int32_t code, std::string& text) override
    {
        // Logged before the lookup, so pairs without a text are recorded too.
        asked.emplace_back(type, code);
        if (type == 1) {
            text = quarvel::platform::win32ErrorText(static_cast<std::uint32_t>(code));
            // An empty system text is reported as no text, which sends the builder on to the next
            // pair.
            return !text.empty();
        }
        const auto it = table.find({type, code});
        if (it == table.end())
            return false;
        text = it->second;
        return true;
    }

    // 5/41 carries a leading space and a line end, and 5/4006 holds only blanks: the builder has
    // to trim what it gets and treat a text with nothing left as missing.
    std::map<std::pair<std::int32_t, std::int32_t>, std::string> table = {
        {{3, 13}, "Permission denied"},
        {{5, 41}, " File not found\r\n"},
        {{5, 60}, "Reading data stream failed"},
        {{5, 1004}, "Hash calculation was stopped"},
        {{5, 4006}, "   \t"},
        {{50, 7}, "Couldn't connect to server"},
        {{53, 3}, "Crypto++ reported invalid data"},
        {{54, 2}, "Skein failed"},
    };
    std::vector<std::pair<std::int32_t, std::int32_t>> asked;
};

const std::string failed = "Failed to calculate hash.";

} // namespace

TEST(ErrorMessages, FirstKnownTextOfTheNonZeroCodesThenAllCodes)
{
    struct Case {
        std::string defaultText;
        // A pair written as {} has code zero. Such a pair is dropped from the bracketed list
        // unless it is the first: {1, 0}, {}, {5, 60} is written as 1/0,5/60.
        SErrorCode first, second, third;
        std::string expected;
    };
    const Case cases[] = {
        {failed, {5, 1004}, {}, {}, "Hash calculation was stopped (error: 5/1004)"},
        {failed, {5, 700}, {}, {}, "Failed to calculate hash. (error: 5/700)"},
        {" \t\n", {5, 700}, {}, {}, "(error: 5/700)"},
        {"", {5, 700}, {}, {}, "(error: 5/700)"},
        {"  padded  ", {5, 700}, {}, {}, "padded (error: 5/700)"},
        // A zero code is never asked for but still written as the first pair.
        {failed, {1, 0}, {}, {5, 60}, "Reading data stream failed (error: 1/0,5/60)"},
        // Texts of each error type.
        {failed, {1, 2}, {5, 42}, {}, "The system cannot find the file specified. (error: 1/2,5/42)"},
        {failed, {3, 13}, {5, 42}, {}, "Permission denied (error: 3/13,5/42)"},
        {failed, {50, 7}, {}, {}, "Couldn't connect to server (error: 50/7)"},
        {failed, {53, 3}, {5, 4000}, {}, "Crypto++ reported invalid data (error: 53/3,5/4000)"},
        {failed, {54, 2}, {}, {}, "Skein failed (error: 54/2)"},
        // No system text for the number: the next pair speaks.
        {failed, {1, 999999}, {5, 41}, {}, "File not found (error: 1/999999,5/41)"},
        {failed, {1, 999999}, {}, {}, "Failed to calculate hash. (error: 1/999999)"},
        // A blank text counts as none.
        {failed, {5, 4006}, {5, 1004}, {}, "Hash calculation was stopped (error: 5/4006,5/1004)"},
        {failed, {5, 4006}, {}, {}, "Failed to calculate hash. (error: 5/4006)"},
        {failed, {5, 700}, {5, 701}, {5, 1004}, "Hash calculation was stopped (error: 5/700,5/701,5/1004)"},
        {failed, {-1, -2}, {}, {}, "Failed to calculate hash. (error: -1/-2)"},
    };
    for (const auto& c : cases) {
        FakeTexts texts;
        // The old content shows whether buildMessage replaces the string or merely adds to it.
        std::string message = "stale";
        texts.buildMessage(c.defaultText, c.first, c.second, c.third, message);
        EXPECT_EQ(message, c.expected);
    }
}

TEST(ErrorMessages, AllCodesZeroGiveNoMessage)
{
    FakeTexts texts;
    std::string message = "stale";
    // With no code above or below zero there is no error to report: the type numbers 1 and 5 do
    // not count, the default text is not used, and the old message is emptied.
    texts.buildMessage(failed, {1, 0}, {5, 0}, {}, message);
    EXPECT_EQ(message, "");
    EXPECT_TRUE(texts.asked.empty());
    EXPECT_EQ(texts.message(failed, SError{}), "");
    EXPECT_EQ(texts.message(failed, SErrorCode{5, 0}), "");
}

TEST(ErrorMessages, SearchAsksNonZeroCodesInOrderAndStopsAtTheFirstText)
{
    FakeTexts texts;
    std::string message;
    texts.buildMessage(failed, {5, 700}, {0, 0}, {5, 60}, message);
    // The middle pair has code zero and is passed over; 5/700 has no text, so the search goes on
    // to 5/60.
    EXPECT_EQ(texts.asked, (std::vector<std::pair<std::int32_t, std::int32_t>>{{5, 700}, {5, 60}}));

    // The log grows across calls, so it is emptied before the second search.
    texts.asked.clear();
    texts.buildMessage(failed, {5, 41}, {5, 60}, {5, 1004}, message);
    // 5/60 and 5/1004 have texts as well, but the search ends once 5/41 has given one.
    EXPECT_EQ(texts.asked, (std::vector<std::pair<std::int32_t, std::int32_t>>{{5, 41}}));
}

TEST(ErrorMessages, MessageFormsTakeTheirPairsInOrder)
{
    FakeTexts texts;
    // The four numbers of a record are two pairs of type and code: 5, 700, 5, 60 is searched as
    // 5/700 and then 5/60.
    EXPECT_EQ(texts.message(failed, SError{5, 700, 5, 60}), "Reading data stream failed (error: 5/700,5/60)");
    EXPECT_EQ(texts.message(failed, SError{5, 42, 0, 0}), "Failed to calculate hash. (error: 5/42)");
    // The leading pair has code zero, so the text comes from 5/41, yet 5/0 is still listed. In the
    // check before, the zero pair comes second and is left out.
    EXPECT_EQ(texts.message(failed, SError{5, 0, 5, 41}), "File not found (error: 5/0,5/41)");
    EXPECT_EQ(texts.message(failed, SErrorCode{5, 1004}), "Hash calculation was stopped (error: 5/1004)");
}

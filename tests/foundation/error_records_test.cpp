/*
 * Checks how error records are judged and printed, on single codes, on errors holding two pairs
 * and on chains of codes. A record succeeds when no pair in it has a non-zero second number; the
 * first number has no say.
 */
#include "foundation/errors/error_records.h"

#include <gtest/gtest.h>

using quarvel::err::errorText;
using quarvel::err::isOk;

TEST(ErrorRecords, SuccessLooksOnlyAtCodes)
{
    EXPECT_TRUE(isOk(SErrorCode{5, 0}));
    EXPECT_FALSE(isOk(SErrorCode{0, 1}));
    EXPECT_FALSE(isOk(SError{1, 2, 0, 0}));
    EXPECT_TRUE(isOk(SError{1, 0, 5, 0}));
    EXPECT_FALSE(isOk(SError{0, 0, 5, 3}));
    EXPECT_TRUE(isOk(SErrorChain{}));
    EXPECT_FALSE(isOk(SErrorChain{{}, {}, {5, 1}}));
}

TEST(ErrorRecords, Text)
{
    struct Case {
        std::string text;
        std::string expected;
    };
    // The first pair is printed even when its code is 0, but a later pair only when its code is
    // not: {1, 0}, {0, 0}, {5, 60} gives 1/0,5/60.
    const Case cases[] = {
        {errorText(SErrorCode{5, 0}), "5/0"},
        {errorText(SErrorCode{0, 0}), "0/0"},
        {errorText(SErrorCode{5, -1}), "5/-1"},
        {errorText(SError{5, 1004, 0, 0}), "5/1004"},
        {errorText(SError{54, 2, 5, 4008}), "54/2,5/4008"},
        {errorText(SError{0, 0, 5, 60}), "0/0,5/60"},
        {errorText(SErrorChain{{1, 0}, {0, 0}, {5, 60}}), "1/0,5/60"},
        {errorText(SErrorCode{1, 2}, SErrorCode{0, 0}, SErrorCode{5, 3}), "1/2,5/3"},
        {errorText(SErrorCode{1, 2}, SErrorCode{7, 0}), "1/2"},
        {errorText(SErrorCode{-2147483647 - 1, 2147483647}), "-2147483648/2147483647"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.text, c.expected);
}

#pragma once
// Included before every source of the widget test executables. GoogleTest does
// not see QTest's failure records: a QTRY_* or QVERIFY that fails inside a
// GoogleTest body would print a line and let the test pass. These versions wait
// the same way (events processed while waiting) and fail the GoogleTest test.
#include <QString>
#include <QStringList>
#include <QTest>
#include <gtest/gtest.h>

#include <ostream>

// Readable Qt values in GoogleTest failure messages.
inline void PrintTo(const QString& text, std::ostream* os)
{
    *os << '"' << text.toStdString() << '"';
}

inline void PrintTo(const QStringList& list, std::ostream* os)
{
    *os << '"' << list.join(QStringLiteral("\", \"")).toStdString() << '"';
}

#undef QVERIFY
#undef QCOMPARE
#undef QTRY_VERIFY
#undef QTRY_VERIFY_WITH_TIMEOUT
#undef QTRY_COMPARE
#undef QTRY_COMPARE_WITH_TIMEOUT

#define QVERIFY(expr) ASSERT_TRUE(expr)
#define QCOMPARE(actual, expected) ASSERT_EQ(actual, expected)

#define QTRY_VERIFY_WITH_TIMEOUT(expr, timeout)                                          \
    do {                                                                                 \
        ASSERT_TRUE(QTest::qWaitFor([&]() { return bool(expr); }, timeout))              \
            << "still false after " << (timeout) << " ms: " #expr;                       \
    } while (false)
#define QTRY_VERIFY(expr) QTRY_VERIFY_WITH_TIMEOUT(expr, 5000)

#define QTRY_COMPARE_WITH_TIMEOUT(actual, expected, timeout)                             \
    do {                                                                                 \
        (void)QTest::qWaitFor([&]() { return (actual) == (expected); }, timeout);        \
        ASSERT_EQ(actual, expected) << "after waiting " << (timeout) << " ms";           \
    } while (false)
#define QTRY_COMPARE(actual, expected) QTRY_COMPARE_WITH_TIMEOUT(actual, expected, 5000)

#pragma once
// Readable Qt values in GoogleTest failure messages (with the QTest macros that
// fail GoogleTest tests).
#include "support/qtest_gtest.h"

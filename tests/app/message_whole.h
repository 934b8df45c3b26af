#pragma once
// Whether a message field shows all of its text: every line lies within the
// field (there is nothing to scroll to) and the field within its window.

#include "app/frames/message_text.h"

#include <gtest/gtest.h>

#include <QRegion>
#include <QScrollBar>
#include <QTextDocument>
#include <QtMath>

inline ::testing::AssertionResult isWhole(const CMessageText* field)
{
    if (!field || !field->isVisible())
        return ::testing::AssertionFailure() << "the field is not shown";
    const int needed = qCeil(field->document()->size().height());
    if (field->verticalScrollBar()->maximum() != 0 || field->horizontalScrollBar()->maximum() != 0
        || needed > field->viewport()->height())
        return ::testing::AssertionFailure() << "the text needs " << needed << " pixels, the field shows "
                                             << field->viewport()->height();
    if (field->visibleRegion() != QRegion(field->rect()))
        return ::testing::AssertionFailure() << "the field is cut by its window";
    return ::testing::AssertionSuccess();
}

#pragma once
// Text colours of error, plain and success messages, shared by every window.

#include <QColor>

extern const QColor colorRed;
extern const QColor colorBlack;
extern const QColor colorDarkGreen;

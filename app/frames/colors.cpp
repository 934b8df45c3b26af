/*
 * Defines the shared message colours; the included extern declarations give these constants
 * external linkage.
 */
#include "app/frames/colors.h"

const QColor colorRed(255, 0, 0);
const QColor colorBlack(0, 0, 0);
const QColor colorDarkGreen(0, 95, 0);

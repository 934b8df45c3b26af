#pragma once
// Runs a modal dialog and answers it from a timer once it is on screen. A
// dialog that is still open after the answer (or never shows) is rejected
// after a few seconds, so a test can fail but never hang.

#include <QDialog>

#include <functional>

int execAnswered(QDialog& dialog, std::function<void()> answer);

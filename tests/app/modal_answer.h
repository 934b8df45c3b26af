#pragma once
// Runs a modal dialog the test made and answers it once it is on screen (see
// answerNextModal: a dialog left open is rejected after a time-out, so a
// test can fail but never hang).

#include <QDialog>

#include <functional>

int execAnswered(QDialog& dialog, std::function<void()> answer);

#pragma once
// Answers the next modal dialog that some code under test opens by itself
// (a static QFileDialog function, say): `answer` gets the dialog once it is
// on screen. A dialog still open after the answer, or after the time-out, is
// rejected, so no test hangs in it.

#include <QDialog>

#include <functional>

void answerNextModal(std::function<void(QDialog*)> answer);

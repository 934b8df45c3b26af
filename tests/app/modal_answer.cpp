#include "modal_answer.h"

#include <QElapsedTimer>
#include <QPointer>
#include <QTimer>

namespace {

void poll(QPointer<QDialog> dialog, std::function<void()> answer, QElapsedTimer clock, bool answered)
{
    if (!dialog || !dialog->isVisible())
        return;
    if (!answered) {
        answer();
        answered = true;
    } else if (clock.elapsed() > 5000) {
        dialog->reject();
        return;
    }
    QTimer::singleShot(10, dialog, [=] { poll(dialog, answer, clock, answered); });
}

} // namespace

int execAnswered(QDialog& dialog, std::function<void()> answer)
{
    QElapsedTimer clock;
    clock.start();
    QPointer<QDialog> guarded(&dialog);
    QTimer::singleShot(0, &dialog, [=] { poll(guarded, answer, clock, false); });
    return dialog.exec();
}

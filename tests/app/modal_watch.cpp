#include "modal_watch.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPointer>
#include <QTimer>

namespace {

constexpr qint64 timeoutMs = 5000;

void watch(std::function<void(QDialog*)> answer, QElapsedTimer clock)
{
    auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
    if (dialog && dialog->isVisible()) {
        QPointer<QDialog> guarded(dialog);
        answer(dialog);
        if (guarded && guarded->isVisible())
            QTimer::singleShot(static_cast<int>(timeoutMs), guarded, [guarded] {
                if (guarded)
                    guarded->reject();
            });
        return;
    }
    if (clock.elapsed() > timeoutMs)
        return;
    QTimer::singleShot(10, qApp, [=] { watch(answer, clock); });
}

} // namespace

void answerNextModal(std::function<void(QDialog*)> answer)
{
    QElapsedTimer clock;
    clock.start();
    QTimer::singleShot(0, qApp, [=] { watch(answer, clock); });
}

#pragma once
// Keeps the main window's hashing worker waiting where it tells of a run: a
// direct connection to one of the worker's notifications runs on the worker
// thread and waits there. At the start (the default), before the worker has
// taken its job and calculator, a test can act between a launch and the
// calculation's first block; at the end, after the news of the end is on its
// way to the window and before the worker returns, between the end the window
// shows and the moment the worker can take the next run.

#include "app/main_window/main_window.h"
#include "app/main_window/msg_dispatcher.h"

#include <QObject>
#include <QSemaphore>

#include <atomic>
#include <memory>

class WorkerHold {
public:
    // The first `passing` runs go on at once; each later one waits until
    // release(), or on its own after `boundMs`, so no test waits for ever.
    using Notice = void (CMsgDispatcher::*)(quint64);

    explicit WorkerHold(CMainWindow& window, int passing = 0, int boundMs = 20000,
                        Notice at = &CMsgDispatcher::notifyHashCalculationStarted)
        : state(std::make_shared<State>())
    {
        state->passing = passing;
        auto* dispatcher = window.findChild<CMsgDispatcher*>();
        connection = QObject::connect(
            dispatcher, at, dispatcher,
            [held = state, boundMs](quint64) {
                if (held->passing.fetch_sub(1) <= 0)
                    held->gate.tryAcquire(1, boundMs);
            },
            Qt::DirectConnection);
    }

    ~WorkerHold()
    {
        QObject::disconnect(connection);
        release();
    }

    WorkerHold(const WorkerHold&) = delete;
    WorkerHold& operator=(const WorkerHold&) = delete;

    // Lets the waiting run go on (or the next one, when none waits yet).
    void release() { state->gate.release(); }

private:
    struct State {
        std::atomic<int> passing{0};
        QSemaphore gate;
    };
    std::shared_ptr<State> state;
    QMetaObject::Connection connection;
};

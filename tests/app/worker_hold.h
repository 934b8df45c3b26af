#pragma once
// Keeps the main window's hashing worker waiting at the start of a run, before
// it has taken its job and calculator: a direct connection to the worker's
// started notification runs on the worker thread and waits there. So a test
// can act in the moment between a launch and the calculation's first block.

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
    explicit WorkerHold(CMainWindow& window, int passing = 0, int boundMs = 20000)
        : state(std::make_shared<State>())
    {
        state->passing = passing;
        auto* dispatcher = window.findChild<CMsgDispatcher*>();
        connection = QObject::connect(
            dispatcher, &CMsgDispatcher::notifyHashCalculationStarted, dispatcher,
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

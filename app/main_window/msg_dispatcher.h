#pragma once
// Relays the hashing worker's news to the interface thread. It lives in the
// interface thread and is emitted from the worker, so every signal arrives
// there queued, in order, possibly after the next run has begun. Each signal
// carries the run it reports on; the slots read the job record when they run.

#include "foundation/sync/sync.h"

#include <QObject>

class CMsgDispatcher : public QObject {
    Q_OBJECT

public:
    explicit CMsgDispatcher(QObject* parent = nullptr);
    ~CMsgDispatcher() override;

    // Worker side: emit unless the dispatcher is going away.
    void emitHashCalculationStarted(quint64 run);
    void emitHashCalculationFinished(quint64 run);
    void emitHashCalculationProgress(quint64 run);
    // After every run's finished news: the worker thread has returned and
    // can take the next run.
    void emitWorkerEnded();

signals:
    void notifyHashCalculationStarted(quint64 run);
    void notifyHashCalculationFinished(quint64 run);
    void notifyHashCalculationProgress(quint64 run);
    void notifyWorkerEnded();

private:
    bool isClosed();

    quarvel::sync::Locker m_lock;
    bool m_closed = false;
};

#pragma once
// Relays the hashing worker's news to the interface thread. It lives in the
// interface thread and is emitted from the worker, so every signal arrives
// there queued, in order. The signals carry nothing: each slot reads the job
// record when it runs.

#include "foundation/sync/sync.h"

#include <QObject>

class CMsgDispatcher : public QObject {
    Q_OBJECT

public:
    explicit CMsgDispatcher(QObject* parent = nullptr);
    ~CMsgDispatcher() override;

    // Worker side: emit unless the dispatcher is going away.
    void emitHashCalculationStarted();
    void emitHashCalculationFinished();
    void emitHashCalculationProgress();

signals:
    void notifyHashCalculationStarted();
    void notifyHashCalculationFinished();
    void notifyHashCalculationProgress();

private:
    bool isClosed();

    quarvel::sync::Locker m_lock;
    bool m_closed = false;
};

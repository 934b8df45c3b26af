/*
 * Turns the worker's calls into Qt signals for as long as the flag under m_lock says the
 * dispatcher is open.
 */
#include "app/main_window/msg_dispatcher.h"

using quarvel::sync::ScopedLock;

CMsgDispatcher::CMsgDispatcher(QObject* parent) : QObject(parent)
{
    ScopedLock guard(&m_lock);
    m_closed = false;
}

CMsgDispatcher::~CMsgDispatcher()
{
    ScopedLock guard(&m_lock);
    m_closed = true;
}

// The lock is released before the caller emits, so the worker has to be joined before this object
// is destroyed.
bool CMsgDispatcher::isClosed()
{
    ScopedLock guard(&m_lock);
    return m_closed;
}

void CMsgDispatcher::emitHashCalculationStarted(quint64 run)
{
    if (!isClosed())
        emit notifyHashCalculationStarted(run);
}

void CMsgDispatcher::emitHashCalculationFinished(quint64 run)
{
    if (!isClosed())
        emit notifyHashCalculationFinished(run);
}

void CMsgDispatcher::emitHashCalculationProgress(quint64 run)
{
    if (!isClosed())
        emit notifyHashCalculationProgress(run);
}

void CMsgDispatcher::emitWorkerEnded()
{
    if (!isClosed())
        emit notifyWorkerEnded();
}

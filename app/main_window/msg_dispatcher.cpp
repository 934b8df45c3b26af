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

bool CMsgDispatcher::isClosed()
{
    ScopedLock guard(&m_lock);
    return m_closed;
}

void CMsgDispatcher::emitHashCalculationStarted()
{
    if (!isClosed())
        emit notifyHashCalculationStarted();
}

void CMsgDispatcher::emitHashCalculationFinished()
{
    if (!isClosed())
        emit notifyHashCalculationFinished();
}

void CMsgDispatcher::emitHashCalculationProgress()
{
    if (!isClosed())
        emit notifyHashCalculationProgress();
}

#include "app/frames/drop_targets.h"

#include <QMimeData>

// The base classes' handlers are left out on purpose: the line edit would
// insert the dropped text itself, and its move handler takes the action the
// source proposes, which may be a move. A source that offers no copy gets no
// answer it could take for one, so its drag is refused.
bool CDropTargetLink::answerUrlDrag(QDropEvent* event)
{
    const QMimeData* data = event->mimeData();
    if (!data || !data->hasUrls() || data->urls().isEmpty() || !(event->possibleActions() & Qt::CopyAction)) {
        event->ignore();
        return false;
    }
    event->setDropAction(Qt::CopyAction);
    event->accept();
    return true;
}

void CDropTargetLink::passDroppedUrls(QDropEvent* event) const
{
    if (!answerUrlDrag(event))
        return;
    const QList<QUrl> urls = event->mimeData()->urls();
    if (m_listener)
        m_listener->onFilesDropped(m_sourceId, urls);
}

CDragDropFrame::CDragDropFrame(QWidget* parent) : QFrame(parent, Qt::WindowFlags())
{
    setAcceptDrops(true);
}

CLineEditForFile::CLineEditForFile(QWidget* parent) : QLineEdit(parent)
{
    setAcceptDrops(true);
}

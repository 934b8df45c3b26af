#include "app/frames/drop_targets.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>

// The base classes' handlers are left out on purpose: the line edit would
// insert the dropped text itself.
void CDropTargetLink::acceptUrlDrag(QDragEnterEvent* event)
{
    const QMimeData* data = event->mimeData();
    if (data && data->hasUrls() && !data->urls().isEmpty())
        event->accept();
}

void CDropTargetLink::passDroppedUrls(QDropEvent* event) const
{
    const QMimeData* data = event->mimeData();
    if (!data || !data->hasUrls())
        return;
    const QList<QUrl> urls = data->urls();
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

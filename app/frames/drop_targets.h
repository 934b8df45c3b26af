#pragma once
// The file area and the file field of the main window: both accept any drag
// that carries URLs and hand the whole list to their listener, tagged with
// their source id. Neither inserts anything itself. A drag is answered as a
// copy, whatever its source proposes, and refused when it offers none: the
// program only reads the file, and a source told of a move removes what it
// moved.

#include "app/frames/files_drag_drop_event.h"

#include <QDragEnterEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QFrame>
#include <QLineEdit>

// What the two targets share: their id, their listener and the handling.
class CDropTargetLink {
public:
    void setSourceId(std::uint32_t id) { m_sourceId = id; }
    // Not owned.
    void setDropListener(IFilesDragDropEvent* listener) { m_listener = listener; }

protected:
    // Accepts a drag or drop that carries URLs and offers a copy, as a copy;
    // ignores the rest. True when accepted.
    static bool answerUrlDrag(QDropEvent* event);
    void passDroppedUrls(QDropEvent* event) const;

private:
    std::uint32_t m_sourceId = 0;
    IFilesDragDropEvent* m_listener = nullptr;
};

class CDragDropFrame : public QFrame, public CDropTargetLink {
    Q_OBJECT

public:
    explicit CDragDropFrame(QWidget* parent = nullptr);

protected:
    void dragEnterEvent(QDragEnterEvent* event) override { answerUrlDrag(event); }
    void dragMoveEvent(QDragMoveEvent* event) override { answerUrlDrag(event); }
    void dropEvent(QDropEvent* event) override { passDroppedUrls(event); }
};

class CLineEditForFile : public QLineEdit, public CDropTargetLink {
    Q_OBJECT

public:
    explicit CLineEditForFile(QWidget* parent = nullptr);

protected:
    void dragEnterEvent(QDragEnterEvent* event) override { answerUrlDrag(event); }
    void dragMoveEvent(QDragMoveEvent* event) override { answerUrlDrag(event); }
    void dropEvent(QDropEvent* event) override { passDroppedUrls(event); }
};

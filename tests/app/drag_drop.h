#pragma once
// Drops data on a widget as a drag would: the enter event, a move (carrying
// what the enter answered, as Qt does) and, when that was accepted, the drop,
// each sent to the target at its centre.

#include "app/frames/files_drag_drop_event.h"

#include <QMimeData>
#include <QWidget>

#include <cstdint>

// What a drop target hands on to its listener.
class RecordingDropListener : public IFilesDragDropEvent {
public:
    void onFilesDropped(std::uint32_t sourceId, const QList<QUrl>& urls) override
    {
        ++calls;
        lastSource = sourceId;
        lastUrls = urls;
    }
    int calls = 0;
    std::uint32_t lastSource = 0;
    QList<QUrl> lastUrls;
};

// What the target tells the drag source: whether it takes the data, and as
// which action.
struct DragAnswer {
    bool accepted = false;
    Qt::DropAction action = Qt::IgnoreAction;
};

struct DragAnswers {
    DragAnswer drag; // the answer to the last move, shown to the user while dragging
    DragAnswer drop; // the one the source acts on; not accepted when no drop was made
};

// The answers, for a source that offers `offered` with `modifiers` held.
DragAnswers dragAndDropAnswers(QWidget* target, const QMimeData& data, Qt::DropActions offered,
                               Qt::KeyboardModifiers modifiers = Qt::NoModifier);

// True when the target accepted the enter event (a source offering a copy).
bool dragAndDrop(QWidget* target, const QMimeData& data);

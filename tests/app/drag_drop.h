#pragma once
// Drops data on a widget as a drag would: the enter event, a move (carrying
// what the enter answered, as Qt does) and, when that was accepted, the drop,
// each sent to the target at its centre.

#include <QMimeData>
#include <QWidget>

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

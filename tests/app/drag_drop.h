#pragma once
// Drops data on a widget as a drag would: the enter event, then the drop,
// both sent straight to the target, at its centre.

#include <QMimeData>
#include <QWidget>

// True when the target accepted the enter event.
bool dragAndDrop(QWidget* target, const QMimeData& data);

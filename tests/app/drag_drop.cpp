/*
 * Plays a drag by sending the enter, move and drop events straight to the widget, with no real
 * drag running. Both public functions go through sendDrag: one returns the answers to the move and
 * the drop, the other only whether the enter was accepted.
 */
#include "drag_drop.h"

#include <QCoreApplication>
#include <QDragEnterEvent>
#include <QDragMoveEvent>
#include <QDropEvent>

namespace {

DragAnswers sendDrag(QWidget* target, const QMimeData& data, Qt::DropActions offered,
                     Qt::KeyboardModifiers modifiers, bool* entered)
{
    const QPoint at = target->rect().center();
    QDragEnterEvent enter(at, offered, &data, Qt::LeftButton, modifiers);
    QCoreApplication::sendEvent(target, &enter);
    *entered = enter.isAccepted();

    DragAnswers answers;
    QDragMoveEvent move(at, offered, &data, Qt::LeftButton, modifiers);
    // The enter's answer carries over only when its action is on offer: a copy answered to a
    // source offering only a move gives 0 here, and the move goes out unaccepted.
    if (enter.isAccepted() && (offered & enter.dropAction())) {
        move.setDropAction(enter.dropAction());
        move.accept();
    }
    QCoreApplication::sendEvent(target, &move);
    // A refused event still holds the proposed action, so a refusal is reported as IgnoreAction.
    answers.drag = {move.isAccepted(), move.isAccepted() ? move.dropAction() : Qt::IgnoreAction};
    if (!move.isAccepted())
        return answers;

    // Qt proposes the action the source's offer and the modifiers give (a
    // move, when only that is offered or Shift is held).
    QDropEvent drop(at, offered, &data, Qt::LeftButton, modifiers);
    QCoreApplication::sendEvent(target, &drop);
    answers.drop = {drop.isAccepted(), drop.isAccepted() ? drop.dropAction() : Qt::IgnoreAction};
    return answers;
}

} // namespace

DragAnswers dragAndDropAnswers(QWidget* target, const QMimeData& data, Qt::DropActions offered,
                               Qt::KeyboardModifiers modifiers)
{
    bool entered = false;
    return sendDrag(target, data, offered, modifiers, &entered);
}

bool dragAndDrop(QWidget* target, const QMimeData& data)
{
    bool entered = false;
    sendDrag(target, data, Qt::CopyAction, Qt::NoModifier, &entered);
    return entered;
}

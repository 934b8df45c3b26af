/*
 * Lays out a read-only text area above a row with a single OK button. setupUi creates the widgets,
 * then has retranslateUi set the title and button text, and finally connects slots by object name.
 * Neither method puts text into textEditDetails, so the user of the form has to supply it.
 */
#include "app/dialogs/ui_keyboard_shortcuts_dialog.h"

#include "app/dialogs/form_helpers.h"

#include <QCoreApplication>
#include <QDialog>
#include <QMetaObject>

using namespace thisapp::form;

namespace Ui {

void CkeyboardShortcutInfoDialog::setupUi(QDialog* dialog)
{
    setupDialogFrame(dialog, "CkeyboardShortcutInfoDialog", QSize(400, 250), QSize(400, 250));

    verticalLayoutMain = namedLayout<QVBoxLayout>(dialog, "verticalLayoutMain", 0, 8, 8, 8, 0);

    textEditDetails = new QTextEdit(dialog);
    textEditDetails->setObjectName(QStringLiteral("textEditDetails"));
    textEditDetails->setFrameShape(QFrame::NoFrame);
    textEditDetails->setFrameShadow(QFrame::Plain);
    // Typing is blocked, but the text can still be selected and copied.
    textEditDetails->setReadOnly(true);
    verticalLayoutMain->addWidget(textEditDetails);

    frameControls = controlsFrame(dialog, horizontalLayoutControls, horizontalSpacerControls);
    buttonOk = fixedButton(frameControls, "buttonOk", ":/brevinor/ok_16_16.png");
    horizontalLayoutControls->addWidget(buttonOk);
    verticalLayoutMain->addWidget(frameControls);

    // Has to follow the creation of buttonOk, which it dereferences.
    retranslateUi(dialog);
    QMetaObject::connectSlotsByName(dialog);
}

void CkeyboardShortcutInfoDialog::retranslateUi(QDialog* dialog)
{
    dialog->setWindowTitle(QCoreApplication::translate("CkeyboardShortcutInfoDialog", "Keyboard shortcuts"));
    buttonOk->setText(QCoreApplication::translate("CkeyboardShortcutInfoDialog", "OK"));
}

} // namespace Ui

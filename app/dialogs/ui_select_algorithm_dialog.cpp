/*
 * Builds the widget tree of the dialog in code. An outer vertical layout holds two frames: the
 * upper one has the label, the list and the check box, the lower one the two buttons. setupUi
 * creates and names each widget and stores it in a member, then calls retranslateUi for the
 * visible texts. retranslateUi uses those members without a check, so it may run only after
 * setupUi, and may run again when the language changes.
 */
#include "app/dialogs/ui_select_algorithm_dialog.h"

#include "app/dialogs/form_helpers.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QDialog>
#include <QLabel>
#include <QListWidget>
#include <QLocale>
#include <QMetaObject>
#include <QVBoxLayout>

using namespace thisapp::form;

namespace Ui {

void CSelectAlgorithmDialog::setupUi(QDialog* dialog)
{
    // No icon of its own: the dialog shows its parent's.
    if (dialog->objectName().isEmpty())
        dialog->setObjectName(QStringLiteral("CSelectAlgorithmDialog"));
    dialog->resize(476, 343);
    // Governs how numbers and dates are formatted here, not the language of the texts: those come
    // from the installed translators.
    dialog->setLocale(QLocale(QLocale::English, QLocale::UnitedStates));

    verticalLayoutMain = namedLayout<QVBoxLayout>(dialog, "verticalLayoutMain", 0, 8, 8, 8, 0);

    frameContent = plainFrame(dialog, "frameContent");
    verticalLayoutContent = namedLayout<QVBoxLayout>(frameContent, "verticalLayoutContent", 8);
    labelSelectAlg = placedWidget<QLabel>(frameContent, verticalLayoutContent, "labelSelectAlg");
    listWidgetSelectAlg = placedWidget<QListWidget>(frameContent, verticalLayoutContent, "listWidgetSelectAlg");
    listWidgetSelectAlg->setSelectionBehavior(QAbstractItemView::SelectRows);
    checkBoxAsDefault = placedWidget<QCheckBox>(frameContent, verticalLayoutContent, "checkBoxAsDefault");
    verticalLayoutMain->addWidget(frameContent);

    QSpacerItem* spacer = nullptr;
    // Fills in horizontalLayoutControls, which is null until here and takes the buttons below.
    frameControls = controlsFrame(dialog, horizontalLayoutControls, spacer);
    buttonOk = fixedButton(frameControls, "buttonOk", ":/brevinor/ok_16_16.png");
    horizontalLayoutControls->addWidget(buttonOk);
    buttonCancel = fixedButton(frameControls, "buttonCancel", ":/brevinor/cancel_16_16.png");
    horizontalLayoutControls->addWidget(buttonCancel);
    verticalLayoutMain->addWidget(frameControls);

    retranslateUi(dialog);
    // Qt matches slots named on_<object name>_<signal> to child widgets by object name, so this
    // must come after all are named, and renaming a widget unhooks its slot.
    QMetaObject::connectSlotsByName(dialog);
}

void CSelectAlgorithmDialog::retranslateUi(QDialog* dialog)
{
    dialog->setWindowTitle(QCoreApplication::translate("CSelectAlgorithmDialog", "Select algorithm"));
    labelSelectAlg->setText(QCoreApplication::translate("CSelectAlgorithmDialog", "Algorithm:"));
    checkBoxAsDefault->setText(QCoreApplication::translate("CSelectAlgorithmDialog", "Use as default algorithm"));
    buttonOk->setText(QCoreApplication::translate("CSelectAlgorithmDialog", "OK"));
    buttonCancel->setText(QCoreApplication::translate("CSelectAlgorithmDialog", "Cancel"));
}

} // namespace Ui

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
    dialog->setLocale(QLocale(QLocale::English, QLocale::UnitedStates));

    verticalLayoutMain = new QVBoxLayout(dialog);
    verticalLayoutMain->setObjectName(QStringLiteral("verticalLayoutMain"));
    setSpacingAndMargins(verticalLayoutMain, 0, 8, 8, 8, 0);

    frameContent = plainFrame(dialog, "frameContent");
    verticalLayoutContent = new QVBoxLayout(frameContent);
    verticalLayoutContent->setObjectName(QStringLiteral("verticalLayoutContent"));
    setSpacingAndMargins(verticalLayoutContent, 8);
    labelSelectAlg = new QLabel(frameContent);
    labelSelectAlg->setObjectName(QStringLiteral("labelSelectAlg"));
    verticalLayoutContent->addWidget(labelSelectAlg);
    listWidgetSelectAlg = new QListWidget(frameContent);
    listWidgetSelectAlg->setObjectName(QStringLiteral("listWidgetSelectAlg"));
    listWidgetSelectAlg->setSelectionBehavior(QAbstractItemView::SelectRows);
    verticalLayoutContent->addWidget(listWidgetSelectAlg);
    checkBoxAsDefault = new QCheckBox(frameContent);
    checkBoxAsDefault->setObjectName(QStringLiteral("checkBoxAsDefault"));
    verticalLayoutContent->addWidget(checkBoxAsDefault);
    verticalLayoutMain->addWidget(frameContent);

    QSpacerItem* spacer = nullptr;
    frameControls = controlsFrame(dialog, horizontalLayoutControls, spacer);
    buttonOk = fixedButton(frameControls, "buttonOk", ":/brevinor/ok_16_16.png");
    horizontalLayoutControls->addWidget(buttonOk);
    buttonCancel = fixedButton(frameControls, "buttonCancel", ":/brevinor/cancel_16_16.png");
    horizontalLayoutControls->addWidget(buttonCancel);
    verticalLayoutMain->addWidget(frameControls);

    retranslateUi(dialog);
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

/*
 * Builds the About window as a tree of frames: the icon column and the product blocks side by
 * side, with the button row beneath. setupUi creates and names the widgets first, then calls
 * retranslateUi for the texts, and connects slots last. The order matters because retranslateUi
 * dereferences the labels and the button, and slot matching needs the named children in place.
 */
#include "app/dialogs/ui_about_dialog.h"

#include "app/dialogs/about_blocks.h"
#include "app/dialogs/form_helpers.h"
#include "app/resources_init.h"

#include <QCoreApplication>
#include <QDialog>
#include <QMetaObject>
#include <QPixmap>

using namespace thisapp::form;

namespace Ui {

void CAboutDialog::setupUi(QDialog* dialog)
{
    setupDialogFrame(dialog, "CAboutDialog", QSize(443, 400), QSize(400, 400));

    verticalLayoutMain = namedLayout<QVBoxLayout>(dialog, "verticalLayoutMain", 0, 8, 8, 8, 0);

    frameContent = plainFrame(dialog, "frameContent");
    horizontalLayoutContent = namedLayout<QHBoxLayout>(frameContent, "horizontalLayoutContent", 16);

    frameIcon = plainFrame(frameContent, "frameIcon");
    setFixedFormWidth(frameIcon, 64);
    verticalLayoutIcon = namedLayout<QVBoxLayout>(frameIcon, "verticalLayoutIcon", 0);
    labelIcon = new QLabel(frameIcon);
    labelIcon->setObjectName(QStringLiteral("labelIcon"));
    labelIcon->setMinimumSize(QSize(64, 64));
    labelIcon->setMaximumSize(QSize(64, 64));
    labelIcon->setPixmap(quarvel::compiledPicture(QStringLiteral(":/brevinor/main.ico")));
    // The picture is stretched to the label's fixed 64 by 64 size, whatever its own size.
    labelIcon->setScaledContents(true);
    verticalLayoutIcon->addWidget(labelIcon);
    verticalSpacerIcon = verticalSpacer(40);
    verticalLayoutIcon->addItem(verticalSpacerIcon);
    horizontalLayoutContent->addWidget(frameIcon);

    frameAbout = plainFrame(frameContent, "frameAbout");
    verticalLayoutAbout = namedLayout<QVBoxLayout>(frameAbout, "verticalLayoutAbout", 16);
    // The blocks' pointers live in the AboutBlocks base, which is why *this is passed. It has to
    // run before retranslateUi, which uses labelEmail.
    buildAboutBlocks(*this, frameAbout, verticalLayoutAbout);
    verticalSpacerAbout = verticalSpacer(74);
    verticalLayoutAbout->addItem(verticalSpacerAbout);
    horizontalLayoutContent->addWidget(frameAbout);

    verticalLayoutMain->addWidget(frameContent);

    // The layout and spacer pointers are still unset here and are filled in by this call; the next
    // lines depend on that.
    frameControls = controlsFrame(dialog, horizontalLayoutControls, horizontalSpacerControls);
    buttonOk = fixedButton(frameControls, "buttonOk", ":/brevinor/ok_16_16.png");
    horizontalLayoutControls->addWidget(buttonOk);
    verticalLayoutMain->addWidget(frameControls);

    retranslateUi(dialog);
    // Qt pairs slots named on_<object>_<signal> with children by object name, so renaming an
    // object can break a connection without a compile error.
    QMetaObject::connectSlotsByName(dialog);
}

void CAboutDialog::retranslateUi(QDialog* dialog)
{
    dialog->setWindowTitle(QCoreApplication::translate("CAboutDialog", "About"));
    labelIcon->setText(QString());
    labelEmail->setText(QCoreApplication::translate("CAboutDialog", "Support email:"));
    buttonOk->setText(QCoreApplication::translate("CAboutDialog", "OK"));
}

} // namespace Ui

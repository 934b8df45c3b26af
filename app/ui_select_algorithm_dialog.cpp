/*
 * Builds the widgets of the algorithm dialog in code: a label, a list and a check box in an upper
 * frame, and the two buttons in a lower one. setupUi runs once for a dialog and creates every
 * widget before it calls retranslateUi, which fills in the visible texts. The list is left empty
 * here. Widgets and layouts have the dialog or one of its frames as parent, so Qt deletes them
 * together with the dialog.
 */
#include "app/ui_select_algorithm_dialog.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QDialog>
#include <QFrame>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QListWidget>
#include <QLocale>
#include <QPushButton>
#include <QSpacerItem>
#include <QVBoxLayout>

namespace Ui {

namespace {

// Equal minimum and maximum sizes pin a button to 121 by 29 pixels, so a longer translated caption
// does not widen it.
QPushButton* makeButton(QWidget* parent, const char* name, const char* iconPath)
{
    auto* button = new QPushButton(parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setMinimumSize(QSize(121, 29));
    button->setMaximumSize(QSize(121, 29));
    QIcon icon;
    icon.addFile(QString::fromLatin1(iconPath), QSize(), QIcon::Normal, QIcon::Off);
    button->setIcon(icon);
    return button;
}

QFrame* makePlainFrame(QWidget* parent, const char* name)
{
    auto* frame = new QFrame(parent);
    frame->setObjectName(QString::fromLatin1(name));
    frame->setFrameShape(QFrame::NoFrame);
    frame->setFrameShadow(QFrame::Plain);
    return frame;
}

} // namespace

void CSelectAlgorithmDialog::setupUi(QDialog* dialog)
{
    // A name that the caller has already given the dialog is kept.
    if (dialog->objectName().isEmpty())
        dialog->setObjectName(QString::fromLatin1("CSelectAlgorithmDialog"));
    dialog->resize(476, 343);
    dialog->setLocale(QLocale(QLocale::English, QLocale::UnitedStates));

    verticalLayoutMain = new QVBoxLayout(dialog);
    verticalLayoutMain->setSpacing(0);
    verticalLayoutMain->setObjectName(QString::fromLatin1("verticalLayoutMain"));
    // The bottom margin is 0 because the control frame below is taller than its buttons: 48 less
    // 29 leaves 19 pixels, shared out above and below them.
    verticalLayoutMain->setContentsMargins(8, 8, 8, 0);

    frameContent = makePlainFrame(dialog, "frameContent");
    verticalLayoutContent = new QVBoxLayout(frameContent);
    verticalLayoutContent->setSpacing(8);
    verticalLayoutContent->setObjectName(QString::fromLatin1("verticalLayoutContent"));
    verticalLayoutContent->setContentsMargins(0, 0, 0, 0);
    labelSelectAlg = new QLabel(frameContent);
    labelSelectAlg->setObjectName(QString::fromLatin1("labelSelectAlg"));
    verticalLayoutContent->addWidget(labelSelectAlg);
    listWidgetSelectAlg = new QListWidget(frameContent);
    listWidgetSelectAlg->setObjectName(QString::fromLatin1("listWidgetSelectAlg"));
    listWidgetSelectAlg->setSelectionBehavior(QAbstractItemView::SelectRows);
    verticalLayoutContent->addWidget(listWidgetSelectAlg);
    checkBoxAsDefault = new QCheckBox(frameContent);
    checkBoxAsDefault->setObjectName(QString::fromLatin1("checkBoxAsDefault"));
    verticalLayoutContent->addWidget(checkBoxAsDefault);
    verticalLayoutMain->addWidget(frameContent);

    frameControls = makePlainFrame(dialog, "frameControls");
    frameControls->setMinimumSize(QSize(0, 48));
    // Same height as the minimum, so the frame stays 48 pixels high and extra height goes to the
    // content; 16777215 is Qt's own upper limit for a widget, which leaves the width free.
    frameControls->setMaximumSize(QSize(16777215, 48));
    horizontalLayoutControls = new QHBoxLayout(frameControls);
    horizontalLayoutControls->setSpacing(8);
    horizontalLayoutControls->setObjectName(QString::fromLatin1("horizontalLayoutControls"));
    horizontalLayoutControls->setContentsMargins(0, 0, 0, 0);
    // The expanding spacer comes first and takes the spare width, which pushes both buttons to the
    // right edge. The layout owns it.
    horizontalLayoutControls->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    buttonOk = makeButton(frameControls, "buttonOk", ":/brevinor/ok_16_16.png");
    horizontalLayoutControls->addWidget(buttonOk);
    buttonCancel = makeButton(frameControls, "buttonCancel", ":/brevinor/cancel_16_16.png");
    horizontalLayoutControls->addWidget(buttonCancel);
    verticalLayoutMain->addWidget(frameControls);

    // Has to follow the creation of the widgets, as it uses their pointers without a check.
    retranslateUi(dialog);
    // Connects by object name: a slot of the dialog called on_buttonOk_clicked would be tied to
    // the button named "buttonOk". The names set above must therefore stay in step with such
    // slots.
    QMetaObject::connectSlotsByName(dialog);
}

// Sets texts only, so it can be called again after a language change without rebuilding the
// dialog. The first argument of translate() is the context under which translations are looked up;
// changing it or a source text makes the lookup miss and the English text appear.
void CSelectAlgorithmDialog::retranslateUi(QDialog* dialog)
{
    dialog->setWindowTitle(QCoreApplication::translate("CSelectAlgorithmDialog", "Select algorithm"));
    labelSelectAlg->setText(QCoreApplication::translate("CSelectAlgorithmDialog", "Algorithm:"));
    checkBoxAsDefault->setText(QCoreApplication::translate("CSelectAlgorithmDialog", "Use as default algorithm"));
    buttonOk->setText(QCoreApplication::translate("CSelectAlgorithmDialog", "OK"));
    buttonCancel->setText(QCoreApplication::translate("CSelectAlgorithmDialog", "Cancel"));
}

} // namespace Ui

/*
 * Builds the child widgets of two frames, the message with its progress bar and the algorithm
 * choice, and gives them their style sheets. Both setupUi methods follow one path: setUpFrame for
 * the common frame properties, then the layout, then the named children, then retranslateUi and
 * the connection of slots by name. The frame is the parent of all that is created, so the pointers
 * kept in the members are valid only as long as it lives. retranslateUi needs those members set
 * and can be called again for a new language.
 */
#include "app/frames/ui_frames.h"

#include "app/frames/message_text.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QFrame>
#include <QLabel>
#include <QLocale>
#include <QProgressBar>
#include <QVBoxLayout>

namespace Ui {

namespace {

// The first rule draws the rounded trough, the chunk rule the filled part.
const char* const progressBarStyle = "QProgressBar {\n"
                                     "    border: 2px solid #4F5D73;\n"
                                     "    border-radius: 7px;\n"
                                     "    background-color: #FFFFFF;\n"
                                     "}\n"
                                     "QProgressBar::chunk {\n"
                                     "    background-color: #4F5D73;\n"
                                     "}";

// The right padding of 18px keeps the current text clear of the arrow area, which takes 15px and a
// 2px left border. While the popup is open (:on), the text and the arrow shift by a pixel or two,
// so that the box looks pressed.
const char* const comboBoxStyle = "QComboBox {\n"
                                  "    border: 2px solid #4F5D73;\n"
                                  "    border-radius: 7px;\n"
                                  "    padding: 1px 18px 1px 3px;\n"
                                  "    min-width: 6em;\n"
                                  "}\n"
                                  "QComboBox:on {\n"
                                  "    padding-top: 3px;\n"
                                  "    padding-left: 4px;\n"
                                  "}\n"
                                  "QComboBox::down-arrow {\n"
                                  "    image: url(:/brevinor/downarrow.png);\n"
                                  "}\n"
                                  "QComboBox::drop-down {\n"
                                  "    subcontrol-origin: padding;\n"
                                  "    subcontrol-position: top right;\n"
                                  "    width: 15px;\n"
                                  "    border-left-width: 2px;\n"
                                  "    border-left-color: #4F5D73;\n"
                                  "    border-left-style: solid;\n"
                                  "    border-top-right-radius: 3px;\n"
                                  "    border-bottom-right-radius: 3px;\n"
                                  "}\n"
                                  "QComboBox::down-arrow:on {\n"
                                  "    top: 1px;\n"
                                  "    left: 1px;\n"
                                  "}";

void setUpFrame(QFrame* frame, const char* name, int width, int height)
{
    // A name the caller has already given is kept; style sheets and lookups by name may depend on
    // it.
    if (frame->objectName().isEmpty())
        frame->setObjectName(QString::fromLatin1(name));
    // Only a starting size: a layout that holds the frame sets its own.
    frame->resize(width, height);
    frame->setLocale(QLocale(QLocale::English, QLocale::UnitedStates));
    frame->setFrameShape(QFrame::NoFrame);
    frame->setFrameShadow(QFrame::Plain);
}

} // namespace

void CProgressBarFrame::setupUi(QFrame* frame)
{
    setUpFrame(frame, "CProgressBarFrame", 400, 46);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Minimum);
    policy.setHorizontalStretch(0);
    policy.setVerticalStretch(0);
    // Assigning a new policy would lose the frame's height-for-width flag, so it is carried over.
    policy.setHeightForWidth(frame->sizePolicy().hasHeightForWidth());
    frame->setSizePolicy(policy);
    frame->setStyleSheet(QString());

    // Constructed with the frame as parent, the layout becomes the frame's own, and no setLayout
    // call is needed.
    verticalLayoutMain = new QVBoxLayout(frame);
    verticalLayoutMain->setObjectName(QString::fromLatin1("verticalLayoutMain"));
    verticalLayoutMain->setContentsMargins(6, 0, 6, 4);

    // A message of several sentences, in any language, is shown whole.
    lineEditProgressBar = new CMessageText(frame);
    lineEditProgressBar->setObjectName(QString::fromLatin1("lineEditProgressBar"));
    verticalLayoutMain->addWidget(lineEditProgressBar);

    progressBar = new QProgressBar(frame);
    progressBar->setObjectName(QString::fromLatin1("progressBar"));
    progressBar->setMinimumSize(QSize(0, 14));
    // 16777215 is Qt's largest widget size, meaning no limit. With the minimum above, the bar is
    // always 14 pixels high and as wide as the frame allows.
    progressBar->setMaximumSize(QSize(16777215, 14));
    progressBar->setStyleSheet(QString::fromLatin1(progressBarStyle));
    // Starting values only: the frame class that uses this form sets a range of its own right
    // after setupUi.
    progressBar->setMaximum(10000);
    progressBar->setValue(500);
    progressBar->setTextVisible(false);
    verticalLayoutMain->addWidget(progressBar);

    retranslateUi(frame);
    // Works by object name, so it must follow the naming of the children.
    QMetaObject::connectSlotsByName(frame);
}

// The message itself is not touched, so one on display stays in the language it was set in until
// the next one replaces it.
void CProgressBarFrame::retranslateUi(QFrame* frame)
{
    frame->setWindowTitle(QCoreApplication::translate("CProgressBarFrame", "Frame"));
    progressBar->setFormat(QString());
}

void CSelectAlgFrame::setupUi(QFrame* frame)
{
    setUpFrame(frame, "CSelectAlgFrame", 155, 69);
    frame->setMinimumSize(QSize(155, 0));
    // Together with the minimum, this keeps the strip between 155 and 195 pixels wide, while its
    // height is free.
    frame->setMaximumSize(QSize(195, 16777215));

    verticalLayoutSelectAlg = new QVBoxLayout(frame);
    verticalLayoutSelectAlg->setObjectName(QString::fromLatin1("verticalLayoutSelectAlg"));

    labelSelectAlg = new QLabel(frame);
    labelSelectAlg->setObjectName(QString::fromLatin1("labelSelectAlg"));
    verticalLayoutSelectAlg->addWidget(labelSelectAlg);

    comboBoxSelectAlg = new QComboBox(frame);
    comboBoxSelectAlg->setObjectName(QString::fromLatin1("comboBoxSelectAlg"));
    comboBoxSelectAlg->setMinimumSize(QSize(0, 0));
    comboBoxSelectAlg->setMaximumSize(QSize(16777215, 16777215));
    comboBoxSelectAlg->setStyleSheet(QString::fromLatin1(comboBoxStyle));
    // A longer list scrolls in the popup. Styles that show the popup as a menu ignore this number.
    comboBoxSelectAlg->setMaxVisibleItems(17);
    verticalLayoutSelectAlg->addWidget(comboBoxSelectAlg);

    retranslateUi(frame);
    QMetaObject::connectSlotsByName(frame);
}

// Sets only the title and the label. The rows of the combo box belong to its model and stay as
// they are, with the current choice, so names that depend on the language need a refill.
void CSelectAlgFrame::retranslateUi(QFrame* frame)
{
    frame->setWindowTitle(QCoreApplication::translate("CSelectAlgFrame", "Frame"));
    labelSelectAlg->setText(QCoreApplication::translate("CSelectAlgFrame", "Algorithm:"));
}

} // namespace Ui

#pragma once
// The About dialog's form, in the shape the user-interface compiler gives.

#include "app/dialogs/about_blocks.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpacerItem>
#include <QVBoxLayout>

class QDialog;

namespace Ui {

// The product blocks (frameVersion ... labelDonateUrl) stand between
// verticalLayoutAbout and verticalSpacerAbout.
class CAboutDialog : public thisapp::form::AboutBlocks {
public:
    QVBoxLayout* verticalLayoutMain;
    QFrame* frameContent;
    QHBoxLayout* horizontalLayoutContent;
    QFrame* frameIcon;
    QVBoxLayout* verticalLayoutIcon;
    QLabel* labelIcon;
    QSpacerItem* verticalSpacerIcon;
    QFrame* frameAbout;
    QVBoxLayout* verticalLayoutAbout;
    QSpacerItem* verticalSpacerAbout;
    QFrame* frameControls;
    QHBoxLayout* horizontalLayoutControls;
    QSpacerItem* horizontalSpacerControls;
    QPushButton* buttonOk;

    void setupUi(QDialog* dialog);
    void retranslateUi(QDialog* dialog);
};

} // namespace Ui

#pragma once
// The keyboard-shortcuts dialog's form, in the shape the user-interface compiler gives.

#include <QFrame>
#include <QHBoxLayout>
#include <QPushButton>
#include <QSpacerItem>
#include <QTextEdit>
#include <QVBoxLayout>

class QDialog;

namespace Ui {

class CkeyboardShortcutInfoDialog {
public:
    QVBoxLayout* verticalLayoutMain;
    QTextEdit* textEditDetails;
    QFrame* frameControls;
    QHBoxLayout* horizontalLayoutControls;
    QSpacerItem* horizontalSpacerControls;
    QPushButton* buttonOk;

    void setupUi(QDialog* dialog);
    void retranslateUi(QDialog* dialog);
};

} // namespace Ui

#pragma once
// The form of the algorithm selection dialog, shaped as Qt's user-interface
// compiler would write it.

class QCheckBox;
class QDialog;
class QFrame;
class QHBoxLayout;
class QLabel;
class QListWidget;
class QPushButton;
class QVBoxLayout;

namespace Ui {

class CSelectAlgorithmDialog {
public:
    QVBoxLayout* verticalLayoutMain = nullptr;
    QFrame* frameContent = nullptr;
    QVBoxLayout* verticalLayoutContent = nullptr;
    QLabel* labelSelectAlg = nullptr;
    QListWidget* listWidgetSelectAlg = nullptr;
    QCheckBox* checkBoxAsDefault = nullptr;
    QFrame* frameControls = nullptr;
    QHBoxLayout* horizontalLayoutControls = nullptr;
    QPushButton* buttonOk = nullptr;
    QPushButton* buttonCancel = nullptr;

    void setupUi(QDialog* dialog);
    void retranslateUi(QDialog* dialog);
};

} // namespace Ui

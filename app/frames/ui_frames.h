#pragma once
// The forms of the status-bar progress frame and the tool-bar algorithm frame,
// shaped as Qt's user-interface compiler would write them.

class CMessageText;
class QComboBox;
class QFrame;
class QLabel;
class QProgressBar;
class QVBoxLayout;

namespace Ui {

class CProgressBarFrame {
public:
    QVBoxLayout* verticalLayoutMain = nullptr;
    CMessageText* lineEditProgressBar = nullptr;
    QProgressBar* progressBar = nullptr;

    void setupUi(QFrame* frame);
    void retranslateUi(QFrame* frame);
};

class CSelectAlgFrame {
public:
    QVBoxLayout* verticalLayoutSelectAlg = nullptr;
    QLabel* labelSelectAlg = nullptr;
    QComboBox* comboBoxSelectAlg = nullptr;

    void setupUi(QFrame* frame);
    void retranslateUi(QFrame* frame);
};

} // namespace Ui

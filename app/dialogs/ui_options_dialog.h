/*
 * Declares the options form as a set of public widget pointers that the dialog reads and connects
 * directly. The pointers have no initial values and become usable once setupUi has run, which
 * fills them through the private page methods. Widgets belong to their Qt parents and finally to
 * the dialog, so the form object itself deletes none of them.
 */
#pragma once
// The options dialog's form, in the shape the user-interface compiler gives.
// What the lists hold and how the controls behave is the dialog's matter.

#include "app/dialogs/about_blocks.h"
#include "app/frames/message_text.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpacerItem>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>
#include <QWidget>

class QDialog;

namespace Ui {

// The About tab's product blocks (frameVersion ... labelDonateUrl) stand
// between verticalLayoutAboutContent and verticalSpacerAboutContent.
class COptionsDialog : public thisapp::form::AboutBlocks {
public:
    QVBoxLayout* verticalLayoutMain;
    QTabWidget* tabWidget;

    // Created without a parent; the tab widget owns each page once setupUi has added it.
    QWidget* tabGeneral;
    QVBoxLayout* verticalLayoutTabGeneral;
    // The same spelling is used for the object name and in the focus order, so a rename has to
    // cover all of them.
    QCheckBox* checkBoxIntergaretToContextMenu;
    QCheckBox* checkBoxAddSendTo;
    QFrame* frameLanguage;
    QVBoxLayout* verticalLayoutLanguage;
    QLabel* labelLanguage;
    QComboBox* comboBoxLanguage;
    // A spacer is not a QObject. The layout it is added to owns and deletes it.
    QSpacerItem* verticalSpacerLanguage;
    QFrame* frameShortcutKeys;
    QVBoxLayout* verticalLayoutShortcutKeys;
    QLabel* labelShortcutKeys;
    QTableWidget* tableWidgetShortcutKeys;

    QWidget* tabEncryption;
    QVBoxLayout* verticalLayoutTabEncryption;
    QFrame* frameDefaultAlg;
    QVBoxLayout* verticalLayoutDefaultAlg;
    QLabel* labelDefaultAlg;
    QComboBox* comboBoxDefaultAlg;
    QSpacerItem* verticalSpacerDefaultAlg;
    QCheckBox* checkBoxSetDefaultAlg;
    QFrame* frameAutocopy;
    QVBoxLayout* verticalLayoutAutocopy;
    QLabel* labelAutocopy;
    QFrame* frameAutocopyButtons;
    QVBoxLayout* verticalLayoutAutocopyButtons;
    QRadioButton* radioButtonAutocopyNothing;
    QRadioButton* radioButtonAutocopyHex;
    QRadioButton* radioButtonAutocopyBase64;
    QSpacerItem* verticalSpacerAutocopy;
    QSpacerItem* verticalSpacerTabEncryption;

    QWidget* tabAdvanced;
    QVBoxLayout* verticalLayoutTabAdvanced;
    QFrame* frameLogLevel;
    QVBoxLayout* verticalLayoutLogLevel;
    QLabel* labelLogLevel;
    QComboBox* comboBoxLogLevel;
    QSpacerItem* verticalSpacerLogLevel;
    QCheckBox* checkBoxUseLogFile;
    QFrame* frameLogFile;
    QHBoxLayout* horizontalLayoutLogFile;
    QLabel* labelLogFile;
    // Read-only and without a frame: it displays the path and takes no typing.
    QLineEdit* lineEditLogFile;
    QFrame* frameViewLogs;
    QVBoxLayout* verticalLayoutViewLogs;
    QLabel* labelViewLogFile;
    QSpacerItem* verticalSpacerTabAdvanced;

    QWidget* tabNetwork;
    QVBoxLayout* verticalLayoutNetwork;
    QFrame* frameNetworkComment;
    QVBoxLayout* verticalLayoutNetworkComment;
    // Holds the sentence explaining what the network is used for.
    QLabel* label;
    QFrame* frameNetworkProxy;
    QVBoxLayout* verticalLayoutNetworkProxy;
    QComboBox* comboBoxProxyConfigType;
    QFrame* frameProxySettings;
    QGridLayout* gridLayoutProxySettings;
    // These eight members are not declared in screen order. On the grid the columns run address,
    // port, login, password.
    QLabel* labelProxyPort;
    QLineEdit* lineEditProxyAddress;
    QLineEdit* lineEditProxyLogin;
    QLineEdit* lineEditProxyPassword;
    QLineEdit* lineEditProxyPort;
    QLabel* labelProxyLogin;
    QLabel* labelProxyAddress;
    QLabel* labelProxyPassword;
    QPushButton* buttonCheckConnection;
    QPushButton* buttonSystemProxySettings;
    QSpacerItem* verticalSpacerNetwork;
    QFrame* frameNetworkLogs;
    QVBoxLayout* verticalLayoutNetworkLogs;
    // Despite its name this is a CMessageText, not a QLineEdit, so check the type before using
    // line-edit calls on it.
    CMessageText* lineEditNetworkLogs;

    QWidget* tabAbout;
    QHBoxLayout* horizontalLayoutTabAbout;
    QFrame* frameAppIcon;
    QVBoxLayout* verticalLayoutAppIcon;
    QLabel* labelAppIcon;
    QSpacerItem* verticalSpacerAppIcon;
    QFrame* frameAboutContent;
    QVBoxLayout* verticalLayoutAboutContent;
    QSpacerItem* verticalSpacerAboutContent;

    QFrame* frameControls;
    QHBoxLayout* horizontalLayoutControls;
    QSpacerItem* horizontalSpacerControls;
    QPushButton* buttonApply;
    QPushButton* buttonOk;
    QPushButton* buttonCancel;

    // Meant to run once for a form object: a second call would build new widgets and overwrite the
    // pointers to the first ones.
    void setupUi(QDialog* dialog);
    // Needs a completed setupUi, and may then be repeated.
    void retranslateUi(QDialog* dialog);

private:
    // The page methods take no dialog because each one starts from a parentless page. They leave
    // the result in the matching tab pointer, and setupUi adds it to tabWidget.
    void setupGeneralPage();
    void setupEncryptionPage();
    void setupAdvancedPage();
    void setupNetworkPage();
    void setupAboutPage();
    // Takes the dialog because the button row is its direct child, outside the tabs.
    void setupControls(QDialog* dialog);
};

} // namespace Ui

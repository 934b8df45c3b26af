/*
 * Assembles the options window: five tab pages, a row of buttons, the keyboard focus order, the
 * texts and the slot connections. setupUi drives it all, calling one method for each page and
 * adding that page to the tab widget straight after. Texts are kept apart in retranslateUi, which
 * can run again after a language change because it creates nothing. It must not run before
 * setupUi, since it dereferences the widgets.
 */
#include "app/dialogs/ui_options_dialog.h"

#include "app/dialogs/form_helpers.h"
#include "app/dialogs/link_html.h"

#include <QCoreApplication>
#include <QDialog>
#include <QMetaObject>

using namespace thisapp::form;

namespace Ui {

void COptionsDialog::setupUi(QDialog* dialog)
{
    setupDialogFrame(dialog, "COptionsDialog", QSize(601, 473), QSize(600, 450));

    verticalLayoutMain = namedLayout<QVBoxLayout>(dialog, "verticalLayoutMain", 0, 8, 8, 8, 0);
    tabWidget = namedWidget<QTabWidget>(dialog, "tabWidget");
    setupGeneralPage();
    // The page has no parent until addTab takes it over. The title stays empty until
    // retranslateUi, and the order of these calls sets the tab indexes, from 0 for tabGeneral to 4
    // for tabAbout.
    tabWidget->addTab(tabGeneral, QString());
    setupEncryptionPage();
    tabWidget->addTab(tabEncryption, QString());
    setupAdvancedPage();
    tabWidget->addTab(tabAdvanced, QString());
    setupNetworkPage();
    tabWidget->addTab(tabNetwork, QString());
    setupAboutPage();
    tabWidget->addTab(tabAbout, QString());
    verticalLayoutMain->addWidget(tabWidget);

    setupControls(dialog);
    verticalLayoutMain->addWidget(frameControls);

    // The buttons first, then the tabs and the controls of the first two pages.
    QWidget* const focusOrder[] = {
        buttonApply,           buttonOk,
        buttonCancel,          tabWidget,
        checkBoxIntergaretToContextMenu, checkBoxAddSendTo,
        comboBoxLanguage,      tableWidgetShortcutKeys,
        comboBoxDefaultAlg,    checkBoxSetDefaultAlg,
        radioButtonAutocopyNothing, radioButtonAutocopyHex,
        radioButtonAutocopyBase64,
    };
    // Each step links a widget to the one before it, so 13 entries make 12 links: the first is
    // buttonApply to buttonOk, the last radioButtonAutocopyHex to radioButtonAutocopyBase64. Qt
    // needs both widgets of a pair in the same window, so this has to wait until the pages have
    // been added.
    for (std::size_t i = 1; i < std::size(focusOrder); ++i)
        QWidget::setTabOrder(focusOrder[i - 1], focusOrder[i]);

    // The tab titles are set through indexOf, which finds a page only after addTab.
    retranslateUi(dialog);
    tabWidget->setCurrentIndex(0);
    // The search runs through the dialog's children, so the pages must already belong to it for
    // their widgets to be matched.
    QMetaObject::connectSlotsByName(dialog);
}

// The buttons stand in the order they are added: Apply, OK, Cancel. horizontalLayoutControls is
// set by controlsFrame, so that call comes first; setupUi then places the finished frame under the
// tabs.
void COptionsDialog::setupControls(QDialog* dialog)
{
    frameControls = controlsFrame(dialog, horizontalLayoutControls, horizontalSpacerControls);
    buttonApply = fixedButton(frameControls, "buttonApply");
    horizontalLayoutControls->addWidget(buttonApply);
    buttonOk = fixedButton(frameControls, "buttonOk", ":/brevinor/ok_16_16.png");
    horizontalLayoutControls->addWidget(buttonOk);
    buttonCancel = fixedButton(frameControls, "buttonCancel", ":/brevinor/cancel_16_16.png");
    horizontalLayoutControls->addWidget(buttonCancel);
}

// The context string "COptionsDialog" and the English source text together form the lookup key.
// Changing either one loses the existing translation, and translate then returns the source text.
void COptionsDialog::retranslateUi(QDialog* dialog)
{
    dialog->setWindowTitle(QCoreApplication::translate("COptionsDialog", "Options"));

    checkBoxIntergaretToContextMenu->setText(QCoreApplication::translate("COptionsDialog", "Integrate the program to shell context menu"));
    checkBoxAddSendTo->setText(QCoreApplication::translate("COptionsDialog", "Add the programm into \"Send To\" menu"));
    labelLanguage->setText(QCoreApplication::translate("COptionsDialog", "Language:"));
    labelShortcutKeys->setText(QCoreApplication::translate("COptionsDialog", "Shortcut keys:"));
    // Looking the page up by pointer keeps the title on the right tab even if the tabs are
    // reordered.
    tabWidget->setTabText(tabWidget->indexOf(tabGeneral), QCoreApplication::translate("COptionsDialog", "General settings"));

    labelDefaultAlg->setText(QCoreApplication::translate("COptionsDialog", "Default algorithm:"));
    checkBoxSetDefaultAlg->setText(QCoreApplication::translate("COptionsDialog", "Set default algorithm at starting of program"));
    labelAutocopy->setText(QCoreApplication::translate("COptionsDialog", "Autocopy the hash value into clipboard:"));
    radioButtonAutocopyNothing->setText(QCoreApplication::translate("COptionsDialog", "Nothing"));
    radioButtonAutocopyHex->setText(QCoreApplication::translate("COptionsDialog", "HEX value"));
    radioButtonAutocopyBase64->setText(QCoreApplication::translate("COptionsDialog", "Base64 value"));
    tabWidget->setTabText(tabWidget->indexOf(tabEncryption), QCoreApplication::translate("COptionsDialog", "Calculation"));

    labelLogLevel->setText(QCoreApplication::translate("COptionsDialog", "Logger level:"));
    checkBoxUseLogFile->setText(QCoreApplication::translate("COptionsDialog", "Use log file"));
    labelLogFile->setText(QCoreApplication::translate("COptionsDialog", "Log file:"));
    // The target "#" leads nowhere by itself. The label has external links switched off, so a
    // click is reported through linkActivated for the dialog to handle.
    labelViewLogFile->setText(makeLinkHtml(QCoreApplication::translate("COptionsDialog", "View log file"), QStringLiteral("#")));
    tabWidget->setTabText(tabWidget->indexOf(tabAdvanced), QCoreApplication::translate("COptionsDialog", "Advanced"));

    label->setText(QCoreApplication::translate("COptionsDialog", "The program uses the network only to check the connection through the proxy settings below."));
    labelProxyPort->setText(QCoreApplication::translate("COptionsDialog", "Port"));
    labelProxyLogin->setText(QCoreApplication::translate("COptionsDialog", "User name"));
    labelProxyAddress->setText(QCoreApplication::translate("COptionsDialog", "Proxy address"));
    labelProxyPassword->setText(QCoreApplication::translate("COptionsDialog", "Password"));
    buttonCheckConnection->setText(QCoreApplication::translate("COptionsDialog", "Check connection"));
    buttonSystemProxySettings->setText(QCoreApplication::translate("COptionsDialog", "System proxy settings"));
    tabWidget->setTabText(tabWidget->indexOf(tabNetwork), QCoreApplication::translate("COptionsDialog", "Network"));

    labelAppIcon->setText(QString());
    tabWidget->setTabText(tabWidget->indexOf(tabAbout), QCoreApplication::translate("COptionsDialog", "About"));

    buttonApply->setText(QCoreApplication::translate("COptionsDialog", "Apply"));
    buttonOk->setText(QCoreApplication::translate("COptionsDialog", "OK"));
    buttonCancel->setText(QCoreApplication::translate("COptionsDialog", "Cancel"));
}

} // namespace Ui

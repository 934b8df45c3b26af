// The options dialog's first show: the controls take the values the main
// window set. Later shows change nothing.
#include "app/dialogs/options_dialog.h"

#include "app/algorithms/algorithm_lists.h"
#include "app/dialogs/link_html.h"
#include "app/dialogs/ui_options_dialog.h"
#include "app/network/network_options.h"
#include "i18n/locale_table.h"
#include "i18n/translation.h"

#include <QComboBox>
#include <QListWidget>
#include <QShowEvent>

namespace {

// The first item whose data equals `value` becomes current; items without
// data are passed over, and without a match the current item stays.
template <typename Read>
void selectItemByData(QComboBox* combo, Read read)
{
    for (int i = 0; i < combo->count(); ++i) {
        const QVariant data = combo->itemData(i);
        if (data.isValid() && read(data)) {
            combo->setCurrentIndex(i);
            return;
        }
    }
}

// The form's width fits the common rows; a longer full name ("SHA3-384
// (Keccak) (48-byte)") must still show whole once chosen, whatever the font.
void widenToLongestRow(QComboBox* combo)
{
    combo->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    const int needed = combo->sizeHint().width();
    if (needed > combo->minimumWidth())
        combo->setFixedWidth(needed);
}

} // namespace

void COptionsDialog::showEvent(QShowEvent* event)
{
    const bool first = firstShow.get();
    if (first)
        firstShow.set(false);
    if (first)
        fillControls();
    QDialog::showEvent(event);
}

void COptionsDialog::fillControls()
{
    fillAboutTab();
    if (algorithmProvider)
        fillAlgorithmList(algorithmProvider, defaultAlgorithmList, true);
    widenToLongestRow(ui->comboBoxDefaultAlg);
    ui->checkBoxIntergaretToContextMenu->setChecked(m_integrateToShellContextMenu);
    ui->checkBoxAddSendTo->setChecked(m_addToSendMenu);
    selectComboAlgId(ui->comboBoxDefaultAlg, m_defaultAlgorithm);
    ui->checkBoxSetDefaultAlg->setChecked(m_useDefaultAlgorithmAtStarting);
    fillCopyChoice();

    const int level = static_cast<int>(m_logLevel);
    selectItemByData(ui->comboBoxLogLevel, [level](const QVariant& data) { return data.toInt() == level; });
    ui->checkBoxUseLogFile->setChecked(m_useLogFile);
    ui->lineEditLogFile->setText(m_logFilePath);
    if (ui->tableWidgetShortcutKeys->rowCount() > 1)
        ui->tableWidgetShortcutKeys->selectRow(1);
    for (QWidget* widget : {static_cast<QWidget*>(ui->labelLogLevel), static_cast<QWidget*>(ui->comboBoxLogLevel),
                            static_cast<QWidget*>(ui->labelLogFile), static_cast<QWidget*>(ui->checkBoxUseLogFile),
                            static_cast<QWidget*>(ui->labelViewLogFile)})
        widget->setEnabled(true);

    fillLanguages();
    fillProxy();
    ui->labelViewLogFile->setText(makeLinkHtml(tr("View log file"), QStringLiteral("#")));
}

void COptionsDialog::fillCopyChoice()
{
    // 3 and values above 4 leave every button off; so do negative values,
    // which a freshly built form already shows.
    const auto choice = static_cast<std::int32_t>(m_whatCopyToClipboard);
    if (choice < 0 || choice == 3 || choice > 4)
        return;
    ui->radioButtonAutocopyNothing->setChecked(choice == 0 || choice == 1);
    ui->radioButtonAutocopyHex->setChecked(choice == 2);
    ui->radioButtonAutocopyBase64->setChecked(choice == 4);
}

void COptionsDialog::fillLanguages()
{
    ui->comboBoxLanguage->clear();
    if (translationListProvider) {
        quarvel::i18n::internal::Translation<char> entry;
        for (int i = 0; i < translationListProvider->translationCount(); ++i) {
            if (!translationListProvider->getTranslation(entry, i))
                continue;
            quarvel::i18n::LocaleRecord row;
            if (!quarvel::i18n::localeByCodes(row, entry.language, entry.country))
                continue;
            ui->comboBoxLanguage->addItem(QString::fromStdString(row.displayName), static_cast<uint>(row.id));
        }
    }
    const uint wanted = m_localeId;
    selectItemByData(ui->comboBoxLanguage, [wanted](const QVariant& data) { return data.toUInt() == wanted; });
}

void COptionsDialog::fillProxy()
{
    ui->lineEditProxyAddress->setText(QString::fromStdString(m_proxy.host));
    ui->lineEditProxyPort->setText(QString::number(m_proxy.port));
    ui->lineEditProxyLogin->setText(QString::fromStdString(m_proxy.login));
    ui->lineEditProxyPassword->setText(QString::fromStdString(m_proxy.password));

    // Filling and selecting the mode runs the mode slot, so a dialog opened in
    // the system-settings mode queries them at once.
    QComboBox* modes = ui->comboBoxProxyConfigType;
    modes->clear();
    for (int mode = 0; mode < 3; ++mode)
        modes->addItem(QString(), mode);
    nameProxyModes();
    const int mode = static_cast<int>(m_proxySelectType);
    selectItemByData(modes, [mode](const QVariant& data) { return data.toInt() == mode; });
    network->updateProxyFields();
}

void COptionsDialog::nameProxyModes()
{
    QComboBox* modes = ui->comboBoxProxyConfigType;
    const QString names[] = {tr("No proxy"), tr("Use system proxy settings"), tr("Manual proxy configuration")};
    for (int i = 0; i < modes->count(); ++i) {
        const int mode = modes->itemData(i).toInt();
        if (mode >= 0 && mode < 3)
            modes->setItemText(i, names[mode]);
    }
}

// The options dialog's ways out: the controls read back into the values, and
// Apply, OK and Cancel.
#include "app/dialogs/options_dialog.h"

#include "app/algorithms/algorithm_lists.h"
#include "app/dialogs/ui_options_dialog.h"
#include "app/network/network_options.h"
#include "app/settings/app_options_changed.h"
#include "foundation/log/logger_levels.h"
#include "i18n/locale_table.h"

bool COptionsDialog::languageItemLocaleId(int index, std::uint32_t& id) const
{
    if (index < 0 || index >= ui->comboBoxLanguage->count())
        return false;
    const QVariant data = ui->comboBoxLanguage->itemData(index);
    if (!data.isValid() || !quarvel::i18n::isKnownLocaleId(data.toUInt()))
        return false;
    id = data.toUInt();
    return true;
}

void COptionsDialog::readControls()
{
    m_integrateToShellContextMenu = ui->checkBoxIntergaretToContextMenu->isChecked();
    m_addToSendMenu = ui->checkBoxAddSendTo->isChecked();

    m_localeId = quarvel::i18n::defaultLocaleId;
    std::uint32_t chosenLocale = 0;
    if (languageItemLocaleId(ui->comboBoxLanguage->currentIndex(), chosenLocale))
        m_localeId = chosenLocale;

    m_defaultAlgorithm = currentComboAlgId(ui->comboBoxDefaultAlg);
    m_useDefaultAlgorithmAtStarting = ui->checkBoxSetDefaultAlg->isChecked();

    if (ui->radioButtonAutocopyHex->isChecked())
        m_whatCopyToClipboard = 2;
    else if (ui->radioButtonAutocopyBase64->isChecked())
        m_whatCopyToClipboard = 4;
    else
        m_whatCopyToClipboard = 1;

    m_logLevel = 0;
    const QVariant level = ui->comboBoxLogLevel->currentData();
    if (level.isValid() && quarvel::logger::findLogLevel(level.toInt()))
        m_logLevel = static_cast<std::uint32_t>(level.toInt());
    m_useLogFile = ui->checkBoxUseLogFile->isChecked();

    quarvel::web::EProxySelectType mode = quarvel::web::ProxyNone;
    if (network->readProxySelectType(mode))
        m_proxySelectType = mode;
    // The fields as the connection test reads them: type 0, host, port and
    // user name trimmed, the password as typed, since blanks may belong to it;
    // in system mode with the manual address and port, not the system's.
    network->readProxyToStore(m_proxy);
}

bool COptionsDialog::refuseUnusableProxy()
{
    // Such a proxy would be stored as typed, and credentials typed into the
    // address would sit in the clear beside the encrypted password.
    const SErrorCode refused = network->storedProxyRefusal();
    if (refused.code == 0) {
        // An earlier refusal no longer holds; a check's result stays.
        network->clearRefusal();
        return false;
    }
    network->showRefusal(refused);
    ui->tabWidget->setCurrentWidget(ui->tabNetwork);
    return true;
}

void COptionsDialog::onUiApply()
{
    if (!optionsListener || refuseUnusableProxy())
        return;
    SAppOptions options;
    readControls();
    options.integrateToShellContextMenu = m_integrateToShellContextMenu;
    options.addToSendMenu = m_addToSendMenu;
    options.localeId = m_localeId;
    options.defaultAlgorithm = m_defaultAlgorithm;
    options.useDefaultAlgorithmAtStarting = m_useDefaultAlgorithmAtStarting;
    options.whatCopyToClipboard = m_whatCopyToClipboard;
    options.logLevel = m_logLevel;
    options.useLogFile = m_useLogFile;
    options.proxySelectType = m_proxySelectType;
    options.proxy = m_proxy;
    optionsListener->onAppOptionsChanged(options);

    // The language may have changed: the form's texts follow, the proxy
    // modes (named in code, not by the form) too, and the About tab is filled
    // again since the form leaves its labels alone.
    ui->retranslateUi(this);
    nameProxyModes();
    fillAboutTab();
}

void COptionsDialog::onUiOk()
{
    if (refuseUnusableProxy())
        return;
    readControls();
    accept();
}

void COptionsDialog::onUiCancel()
{
    // A language chosen but not applied may have been shown by the locale
    // callback's owner: the stored one is put back.
    std::uint32_t chosen = 0;
    if (languageItemLocaleId(ui->comboBoxLanguage->currentIndex(), chosen) && chosen != m_localeId
        && localeCallback) {
        quarvel::i18n::LocaleRecord row;
        if (quarvel::i18n::localeById(row, static_cast<std::int32_t>(m_localeId)))
            localeCallback->onLocaleChanged(row.languageCode, row.countryCode, 0);
    }
    close();
}

void COptionsDialog::onUiLanguageChanged(int /*index*/)
{
    // A new language takes effect through Apply or OK only.
}

#pragma once
// The options dialog: the user's settings on five tabs. The main window makes
// one for each use, sets the values and collaborators, runs it with exec and,
// after OK, reads the values back; Apply hands them over at once. Neither
// goes through while a manual proxy is one the connection test refuses, or
// the address holds credentials or the password a control character in any
// mode: the dialog stays open on the Network tab with the reason. The dialog
// never reads or writes the stored settings itself.

#include "app/settings/net_proxy.h"
#include "crypto/hash_catalogue.h"
#include "foundation/sync/sync.h"
#include "i18n/locale_provider.h"
#include "i18n/str_bundle.h"

#include <QDialog>
#include <QString>

#include <cstdint>
#include <memory>

namespace Ui {
class COptionsDialog;
}

namespace thisapp {
class IAppOptionsChanged;
class IHashAlgProvider;
class CNetworkOptions;
} // namespace thisapp

class QListWidget;

class COptionsDialog : public QDialog {
    Q_OBJECT

public:
    using NetProxy = quarvel::web::internal::NetProxy<char>;

    explicit COptionsDialog(QWidget* parent);
    ~COptionsDialog() override;

    // Collaborators: stored as given, never owned.
    void setAlgorithmProvider(thisapp::IHashAlgProvider* provider);
    void setOptionsChangedListener(thisapp::IAppOptionsChanged* listener);
    void setTranslationListProvider(quarvel::i18n::internal::ITranslationListProvider<char>* provider);
    void setLocaleCallback(quarvel::i18n::internal::ILocaleCallback<char>* callback);

    // Values: shown by the first show only; after OK or Apply the getters give
    // what the controls held.
    void setIntegrateToShellContextMenu(bool value);
    void setAddToSendMenu(bool value);
    void setLocaleId(std::uint32_t value);
    void setDefaultAlgorithm(const SHashAlgId& value);
    void setUseDefaultAlgorithmAtStarting(bool value);
    void setWhatCopyToClipboard(std::uint32_t value);
    void setLogLevel(std::uint32_t value);
    void setUseLogFile(bool value);
    void setLogFilePath(const QString& path);
    void setProxy(const NetProxy& value);
    void setProxySelectType(std::uint32_t value);

    bool integrateToShellContextMenu() const;
    bool addToSendMenu() const;
    std::uint32_t localeId() const;
    SHashAlgId defaultAlgorithm() const;
    bool useDefaultAlgorithmAtStarting() const;
    std::uint32_t whatCopyToClipboard() const;
    std::uint32_t logLevel() const;
    bool useLogFile() const;
    NetProxy proxy() const;
    std::uint32_t proxySelectType() const;

    // Every way out (OK, Cancel, Escape, the close button) ends here: the
    // worker tasks are told to stop and are waited for before the dialog
    // closes. A connection test ends at its next progress report once told,
    // so the wait is short.
    void done(int result) override;

    // The Network tab's tasks, for tests that steer where they go.
    thisapp::CNetworkOptions& networkOptions() { return *network; }

signals:
    void notifyQuerySystemProxySettingsStarted();
    void notifyQuerySystemProxySettingsFinished();
    void notifyCheckNetworkConnectionStarted();
    void notifyCheckNetworkConnectionFinished();

public slots:
    void onUiSupportEmailClicked(const QString& strUrl);
    void onUiApply();
    void onUiOk();
    void onUiCancel();
    void onUiLanguageChanged(int index);
    void onUiViewLogFileClicked(const QString& strUrl);
    void onUiQuerySystemProxySettingsStarted();
    void onUiQuerySystemProxySettingsFinished();
    void onUiCheckNetworkConnectionStarted();
    void onUiCheckNetworkConnectionFinished();

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void buildShortcutTable();
    void fillLogLevels();
    void connectControls();
    void fillControls();
    void fillCopyChoice();
    void fillLanguages();
    void fillProxy();
    // The proxy modes' names in the interface language.
    void nameProxyModes();
    void readControls();
    // True, with the Network tab and the connection test's message shown, when
    // OK or Apply must not hand over the proxy fields (storedProxyRefusal).
    bool refuseUnusableProxy();
    void fillAboutTab();
    bool languageItemLocaleId(int index, std::uint32_t& id) const;
    void stopWorkers();

    std::unique_ptr<Ui::COptionsDialog> ui;
    quarvel::sync::LockedFlag firstShow{true};
    thisapp::IHashAlgProvider* algorithmProvider = nullptr;
    thisapp::IAppOptionsChanged* optionsListener = nullptr;
    quarvel::i18n::internal::ITranslationListProvider<char>* translationListProvider = nullptr;
    quarvel::i18n::internal::ILocaleCallback<char>* localeCallback = nullptr;

    bool m_integrateToShellContextMenu = true;
    bool m_addToSendMenu = true;
    std::uint32_t m_localeId;
    SHashAlgId m_defaultAlgorithm;
    bool m_useDefaultAlgorithmAtStarting = false;
    std::uint32_t m_whatCopyToClipboard = 1;
    std::uint32_t m_logLevel = 0;
    bool m_useLogFile = false;
    QString m_logFilePath;
    NetProxy m_proxy;
    std::uint32_t m_proxySelectType = 0;

    QListWidget* defaultAlgorithmList = nullptr;
    // The Network tab's proxy query and connection test with their worker
    // threads; destroyed first, so no task outlives what it reports into.
    std::unique_ptr<thisapp::CNetworkOptions> network;
};

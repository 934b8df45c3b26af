// The options road: the stored logging put into effect at construction, the
// options dialog filled from the stored settings, and a new set of options
// stored and put into effect (logger, log file, interface language, default
// algorithm, proxy and the file-manager integration).
#include "app/main_window/main_window.h"

#include "app/base/qt_translations.h"
#include "app/dialogs/options_dialog.h"
#include "app/frames/select_alg_frame.h"
#include "app/main_window/ui_main_window.h"
#include "app/settings/app_settings.h"
#include "app/settings/settings_keys.h"
#include "app/settings/stored_values.h"
#include "foundation/errors/error_records.h"
#include "foundation/log/log_file_appender.h"
#include "foundation/log/logger.h"
#include "foundation/paths/app_paths.h"
#include "i18n/locale_table.h"
#include "i18n/str_bundle_mgr.h"

namespace {

namespace keys = quarvel::settings;
using quarvel::logger::internal::LogSender;

constexpr std::uint64_t fileAppenderId = 1;
const char* const logTag = "mainwindow";

QVariant storedValue(QSettings& settings, const char* key, const QVariant& fallback)
{
    return settings.value(QString::fromLatin1(key), fallback);
}

void storeValue(QSettings& settings, const char* key, const QVariant& value)
{
    settings.setValue(QString::fromLatin1(key), value);
}

// A level outside the logger's scale switches logging off instead of reaching
// the logger as a number it has no name for.
quarvel::logger::ELogLevel knownLevelOrOff(std::int64_t level)
{
    return level >= quarvel::logger::Off && level <= quarvel::logger::Trace
        ? static_cast<quarvel::logger::ELogLevel>(level)
        : quarvel::logger::Off;
}

std::uint32_t copyChoiceForDialog(int stored)
{
    return stored == 0 || stored == 1 || stored == 2 || stored == 4 ? static_cast<std::uint32_t>(stored) : 1u;
}

} // namespace

void CMainWindow::applyStoredLogLevel()
{
    CAppSettings settings;
    LogSender<char>::setMaxLevel(knownLevelOrOff(storedValue(settings, keys::keyLogLevel, 0).toInt()));
    enableFileLogging(storedValue(settings, keys::keyUseLogFile, false).toBool());
}

void CMainWindow::onUiShowOptions()
{
    COptionsDialog dialog(this);
    dialog.setLocaleCallback(this);
    dialog.setAlgorithmProvider(this);
    dialog.setOptionsChangedListener(this);
    {
        CAppSettings settings;
        dialog.setIntegrateToShellContextMenu(storedValue(settings, keys::keyIntegrateToShellContextMenu, true).toBool());
        dialog.setAddToSendMenu(storedValue(settings, keys::keyAddToSendMenu, true).toBool());
        const auto localeId = keys::readLocaleId(settings);
        dialog.setLocaleId(localeId && quarvel::i18n::isKnownLocaleId(*localeId) ? *localeId
                                                                                : quarvel::i18n::defaultLocaleId);
        dialog.setDefaultAlgorithm(initialAlgorithm());
        dialog.setUseDefaultAlgorithmAtStarting(
            storedValue(settings, keys::keyUseDefaultAlgorithmAtStarting, true).toBool());
        dialog.setWhatCopyToClipboard(copyChoiceForDialog(storedValue(settings, keys::keyWhatCopyToClipboard, 1).toInt()));
        dialog.setLogLevel(static_cast<std::uint32_t>(knownLevelOrOff(storedValue(settings, keys::keyLogLevel, 0).toInt())));
        dialog.setUseLogFile(storedValue(settings, keys::keyUseLogFile, false).toBool());
    }
    dialog.setLogFilePath(logFilePath());
    dialog.setTranslationListProvider(this);
    loadProxySettings();
    dialog.setProxy(proxySettings());
    dialog.setProxySelectType(proxySelectType());

    const int answer = dialog.exec();
    // Cancel may have put the stored language back.
    showSettingsNotices(false);
    if (answer != QDialog::Accepted)
        return;
    SAppOptions options;
    options.integrateToShellContextMenu = dialog.integrateToShellContextMenu();
    options.addToSendMenu = dialog.addToSendMenu();
    options.localeId = dialog.localeId();
    options.defaultAlgorithm = dialog.defaultAlgorithm();
    options.useDefaultAlgorithmAtStarting = dialog.useDefaultAlgorithmAtStarting();
    options.whatCopyToClipboard = dialog.whatCopyToClipboard();
    options.logLevel = dialog.logLevel();
    options.useLogFile = dialog.useLogFile();
    options.proxy = dialog.proxy();
    options.proxySelectType = dialog.proxySelectType();
    static_cast<thisapp::IAppOptionsChanged*>(this)->onAppOptionsChanged(options);
}

void CMainWindow::onAppOptionsChanged(const SAppOptions& options)
{
    CAppSettings settings;
    const bool shellIntegrationChanged =
        storedValue(settings, keys::keyIntegrateToShellContextMenu, true).toBool() != options.integrateToShellContextMenu
        || storedValue(settings, keys::keyAddToSendMenu, true).toBool() != options.addToSendMenu;

    storeValue(settings, keys::keyIntegrateToShellContextMenu, options.integrateToShellContextMenu);
    storeValue(settings, keys::keyAddToSendMenu, options.addToSendMenu);
    storeValue(settings, keys::keyUseDefaultAlgorithmAtStarting, options.useDefaultAlgorithmAtStarting);
    storeValue(settings, keys::keyWhatCopyToClipboard, static_cast<int>(options.whatCopyToClipboard));
    storeValue(settings, keys::keyLogLevel, static_cast<int>(options.logLevel));
    storeValue(settings, keys::keyUseLogFile, options.useLogFile);

    const SHashAlgId& algorithm = options.defaultAlgorithm;
    if (isAlgorithmEnabled(algorithm)) {
        storeValue(settings, keys::keyDefaultCryptoLibrary, algorithm.libraryType);
        storeValue(settings, keys::keyDefaultCryptoHashAlgorithm, algorithm.algorithmId);
        if (selectAlgFrame)
            selectAlgFrame->selectAlgorithm(algorithm);
    }

    LogSender<char>::setMaxLevel(knownLevelOrOff(options.logLevel));
    enableFileLogging(options.useLogFile);
    applyLanguage(settings, options.localeId);

    setProxySettings(options.proxy);
    setProxySelectType(static_cast<quarvel::web::EProxySelectType>(options.proxySelectType));
    saveProxySettings();
    settings.commit();
    showSettingsNotices(false);

    // A change of either switch brings both items in line with the settings.
    if (shellIntegrationChanged) {
        applyContextMenuSetting();
        applySendToSetting();
    }
}

void CMainWindow::applyLanguage(QSettings& settings, std::uint32_t localeId)
{
    // The stored id again changes nothing; an id without a row is refused below.
    if (keys::readLocaleId(settings) == localeId)
        return;
    quarvel::i18n::LocaleRecord row;
    if (!quarvel::i18n::localeById(row, static_cast<std::int32_t>(localeId)))
        return;

    quarvel::i18n::internal::StrBundleTrMgr* bundle = bundleManager();
    // Loading empties the texts before it reads the new ones: when it fails,
    // the language in force before is loaded again, so the interface never
    // goes on with emptied texts.
    const std::string previousLanguage = bundle->language();
    const std::string previousCountry = bundle->country();
    const SErrorCode loaded = bundle->loadLocale(row.languageCode, row.countryCode, true);
    if (loaded.code != 0) {
        bundle->loadLocale(previousLanguage, previousCountry, true);
        if (quarvel::logger::isEnabled(quarvel::logger::Error))
            quarvel::logger::logError(logTag)
                << "Failed to load the language " << row.localeName << ". Error: " << quarvel::err::errorText(loaded);
        return;
    }

    keys::writeLocaleId(settings, localeId);
    quarvel::useQtTranslations(row.languageCode, row.countryCode);
    ui->retranslateUi(this);
    if (selectAlgFrame)
        selectAlgFrame->retranslate();
    applyShellLanguage();
    // The form's texts are its own again: what the window wrote over them
    // with a result is written in the new language.
    updateFileDetails();
    updateResultCaption();
    retranslateMessage();
    setWindowTitle(applicationTitle());
}

void CMainWindow::enableFileLogging(bool enable)
{
    auto* log = LogSender<char>::instance();
    if (!enable) {
        // The collection destroys the file appender, which stops its writer.
        log->appenders.clear();
        return;
    }

    const QString path = logFilePath();
    quarvel::util::ensureParentDirExists(path);
    quarvel::logger::internal::LogAppenders<char>::_TAppenderOpt entry;
    if (log->appenders.find(fileAppenderId, entry)) {
        if (!entry.enabled)
            log->appenders.enable(fileAppenderId, true);
        return;
    }

    auto appender = std::make_unique<quarvel::logger::LogAppenderUtf8File>(fileAppenderId, path.toStdString());
    const SErrorCode started = appender->start();
    if (started.code != 0) {
        if (quarvel::logger::isEnabled(quarvel::logger::Error))
            quarvel::logger::logError(logTag)
                << "Failed to start file logger. Error: " << quarvel::err::errorText(started);
        return;
    }
    const SErrorCode added = log->appenders.add(appender.get());
    if (added.code != 0) {
        if (quarvel::logger::isEnabled(quarvel::logger::Error))
            quarvel::logger::logError(logTag)
                << "Failed to add file logger. Error: " << quarvel::err::errorText(added);
        return;
    }
    appender.release(); // the collection owns it now
    if (quarvel::logger::isEnabled(quarvel::logger::Trace))
        quarvel::logger::logTrace(logTag) << "File logger was started.";
}

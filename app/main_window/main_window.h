#pragma once
// The program's only top-level window and its application object. Its code
// is split by concern: structure and life (main_window.cpp), the calculation
// road (main_window_road.cpp), the message line (main_window_messages.cpp),
// the shell-integration appliers (main_window_shell.cpp) and the user's
// actions, keys, drops, command line and options (their own files).

#include "app/algorithms/hash_alg_catalogue.h"
#include "app/base/base_app.h"
#include "app/frames/files_drag_drop_event.h"
#include "app/main_window/remaining_time_estimator.h"
#include "app/settings/app_options_changed.h"
#include "app/settings/settings_lock.h"
#include "app/shell/shell_integration.h"
#include "crypto/hash_interfaces.h"
#include "crypto/hash_selection.h"
#include "foundation/sync/sync.h"
#include "foundation/sync/thread.h"

#include <QMainWindow>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>
#include <string>

class CMsgDispatcher;
class QSettings;
class CProgressBarFrame;
class CSelectAlgFrame;

namespace Ui {
class CMainWindow;
}

namespace quarvel::platform {
class TaskbarButton;
class TaskbarProgress;
} // namespace quarvel::platform

namespace quarvel::settings {
struct SSettingsNotice;
} // namespace quarvel::settings

class CMainWindow : public QMainWindow,
                    public quarvel::CBaseApp,
                    public IFilesDragDropEvent,
                    public quarvel::thread::IRunnable,
                    public quarvel::crypto::IHashCallback,
                    public thisapp::IHashAlgProvider,
                    public thisapp::IAppOptionsChanged,
                    private quarvel::settings::LockWaiter {
    Q_OBJECT

public:
    explicit CMainWindow(QWidget* parent = nullptr);
    // Stops a running calculation and waits for the worker before anything goes.
    ~CMainWindow() override;

    // The arguments after the program name; processed at the first show.
    void setCommandLineArguments(const QStringList& arguments);

    // The time-left part of the progress text: the largest non-zero unit
    // decides the form.
    static QString remainingTimeText(std::uint32_t hours, std::uint32_t minutes, std::uint32_t seconds);

    // quarvel::CBaseApp
    std::uint32_t productId() override;
    std::uint32_t productSecondField() override;
    void productVersion(std::uint32_t& major, std::uint32_t& minor, std::uint32_t& build,
                        std::uint32_t& revision) override;
    bool afterReadSetting(const char* key, QVariant value, QVariant& out) override;
    bool beforeWriteSetting(const char* key, QVariant value, QVariant& out) override;

    // IFilesDragDropEvent
    void onFilesDropped(std::uint32_t sourceId, const QList<QUrl>& urls) override;

    // quarvel::thread::IRunnable: the worker's body.
    SErrorCode run(std::uint32_t taskId, std::int64_t parameter) override;

    // quarvel::crypto::IHashCallback, called on the worker thread.
    void onHashProgress(std::int64_t processed, float percent, void* user) override;
    void onHashStarted(void* user) override;
    void onHashFinished(bool canceled, const SError& error, void* user) override;

    // thisapp::IHashAlgProvider
    std::int32_t getAlgorithmCount() const override;
    bool getAlgorithm(SHashAlgId& id, bool& enabled, std::int32_t index) const override;
    std::string getAlgorithmName(const SHashAlgId& id) const override;
    bool isAlgorithmEnabled(const SHashAlgId& id) const override;

    // thisapp::IAppOptionsChanged
    void onAppOptionsChanged(const SAppOptions& options) override;

    // The stored default algorithm, when the settings ask for one.
    bool readDefaultAlgorithm(SHashAlgId& id);
    void enableFileLogging(bool enable);
    // The file-manager integration brought in line with the stored switches,
    // and its context-menu entry moved to the caption of a new language.
    virtual void applyContextMenuSetting();
    virtual void applySendToSetting();
    virtual void applyShellLanguage();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;

private slots:
    void onUiExit();
    void onUiShowOptions();
    void onUiStartHashCalculation();
    void onUiStopHashCalculation();
    void onUiSelectHashAlgorithm();
    void onUiSetInputFile();
    void onUiOpenInputDir();
    void onUiInputFileNameChanged();
    void onUiShowKeyboardShortcuts();
    void onUiShowHideToolbar();
    void onUiCopyHashAsHex();
    void onUiCopyHashAsBase64();
    void onUiHomePage();
    void onUiSupportEmail();
    void onUiDonate();
    void onUiAbout();
    // Each carries the run it reports on; news of an earlier run is dropped.
    void onUiHashCalculationStarted(quint64 run);
    void onUiHashCalculationFinished(quint64 run);
    void onUiHashCalculationProgressChanged(quint64 run);

private:
    // Construction and first show.
    void applyStoredLogLevel();
    void setUpFonts();
    void connectUi();
    void setUpTaskbar();
    void applyShellSettingsAtStart();
    // The integration with its library bound, at the first use.
    CShellIntegration& boundShell();
    // The stored default when it names an offered algorithm, else the program's default.
    SHashAlgId initialAlgorithm();

    // The calculation road.
    // The algorithm, the path as the field names it and its name's bytes
    // for the file layer; false, with the message shown, when a start cannot be.
    bool checkStart(SHashAlgId& id, QString& path, std::string& name);
    // Makes every notification still queued an earlier run's; what that run
    // changed for its time is put back.
    void endCurrentRun();
    // The worker thread has returned: a start that waited for it goes on.
    void onWorkerEnded();
    void stopAndJoinWorker();
    void cancelCalculator();
    void clearResults();
    void setInputControlsEnabled(bool enabled);
    void updateResultCaption();
    void copyHexToClipboard();
    void copyBase64ToClipboard();
    void showDigest(const thisapp::SHashData& job);
    // The message that goes with a digest: success, or that the path now
    // names another file (or none) than the one that was read.
    void showDigestMessage(const thisapp::SHashData& job);
    QString progressText(const thisapp::SHashData& job, std::uint32_t hours, std::uint32_t minutes,
                         std::uint32_t seconds) const;

    // The message line (main_window_messages.cpp). A message is given as the
    // way to make its text, so a new language says it again; progress is
    // said anew by each report.
    using MessageText = std::function<QString()>;
    // How the message line's text is made; empty while it shows progress or
    // nothing.
    struct SMessageLine {
        MessageText text;
        bool error = false;
        // A save of the settings failed: a later save that succeeds takes it away.
        bool saveFailure = false;
    };
    void showMessage(SMessageLine message, bool keepProgressBar);
    void writeMessage();
    void showErrorMessage(MessageText text);
    void showSuccessMessage(MessageText text);
    // "Hash calculation already running.": the running calculation keeps its progress bar.
    void showRefusalWhileRunning(MessageText text);
    void showProgress(float percent, const QString& text);
    void clearMessage(bool force);
    void retranslateMessage();

    // Actions, keys and command line.
    void processCommandLine(const QStringList& arguments);
    // The file the input field names: its text as usedInputPath takes it.
    QString inputPath() const;
    void updateFileDetails();
    // The file the user picks in the open dialog; empty when none is picked.
    QString askForInputFile(const QString& caption);

    // The options road.
    void applyLanguage(QSettings& settings, std::uint32_t localeId);
    // The settings store's notices on the message line, at the start and
    // after the options were read or written (main_window_notices.cpp).
    void showSettingsNotices(bool atStart);
    // The start's notices that waited for the calculation the command line
    // started, once it has ended.
    void showNoticesAfterRun();
    static QString settingsNoticeText(const quarvel::settings::SSettingsNotice& notice);
    // quarvel::settings::LockWaiter: while a read or save on this thread waits for a
    // lock another process holds, the message line says what for, and the
    // window is drawn meanwhile; the line is given back once the wait ends.
    void pauseWhileHeld(const quarvel::settings::SHeldLock& held, std::chrono::milliseconds pause) override;
    void waitEnded() override;
    // False only while the field names the file of the last calculation.
    bool isInputFileChanged();
    // The shown digest's file, while the field names it.
    const quarvel::platform::FileStatus* shownResultFile();
    // Clears the message and results left from another file, when the field now names one.
    void clearForNewInputFile();

    Ui::CMainWindow* ui;
    CSelectAlgFrame* selectAlgFrame = nullptr;
    CProgressBarFrame* progressBarFrame = nullptr;
    CMsgDispatcher* msgDispatcher = nullptr;
    quarvel::sync::internal::SafeData<quarvel::sync::Locker, std::shared_ptr<quarvel::crypto::IHash>> hashCalculator;
    quarvel::sync::LockedFlag firstShowPending{true};
    quarvel::sync::LockedFlag stopRequested{false};
    thisapp::CHashAlgCatalogue hashAlgorithms;
    quarvel::sync::internal::SafeData<quarvel::sync::Locker, thisapp::SHashData> hashData;
    quarvel::thread::Thread hashThread;
    // Interface thread only: the run whose notifications are shown, and whether
    // it is launched and its finished notification not yet shown.
    quint64 currentRun = 0;
    bool calculationActive = false;
    // The start's settings notices wait for the end of that run.
    bool noticesWaitForRun = false;
    // A Calculate given while the last run was still ending (a stopped run
    // still calculating, or a run whose end is shown while its worker only
    // returns): it starts once that run has ended. A later Stop, start or
    // close takes it back.
    bool startWhenRunEnds = false;
    // Worker thread only: the run it calculates, for the progress callback.
    quint64 workerRun = 0;
    CRemainingTimeEstimator remainingTime;
    // The digest the result fields show: its algorithm, and the file that was
    // read when the system told its status. Interface thread only.
    struct SShownResult {
        SHashAlgId id;
        std::optional<quarvel::platform::FileStatus> file;
    };
    std::optional<SShownResult> shownResult;
    SMessageLine messageLine;
    // How many saves of the settings had succeeded when the line was given
    // the failure of a save it shows.
    std::uint64_t savesBeforeShownFailure = 0;
    // What a save waits for, shown in place of the message line while it
    // waits; empty otherwise.
    QString lockWaitText;
    // The text of the last progress shown.
    QString progressLine;
    QStringList commandLineArgs;
    quarvel::platform::TaskbarButton* taskbarButton = nullptr;
    quarvel::platform::TaskbarProgress* taskbarProgress = nullptr;
    CShellIntegration shellIntegration;
    bool shellInitialised = false;
};

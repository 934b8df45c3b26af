// The road of one calculation: the checks before a start, the worker's body,
// the calculator's callbacks, the three interface slots and Stop.
#include "app/main_window/main_window.h"

#include "app/frames/drop_targets.h"
#include "app/frames/progress_bar_frame.h"
#include "app/frames/select_alg_frame.h"
#include "app/main_window/input_rules.h"
#include "app/main_window/msg_dispatcher.h"
#include "app/main_window/ui_main_window.h"
#include "app/settings/app_settings.h"
#include "app/settings/settings_keys.h"
#include "foundation/errors/app_error_messages.h"
#include "foundation/log/logger.h"
#include "foundation/text/hex.h"
#include "platform/errors.h"
#include "platform/gui/file_names.h"
#include "platform/gui/taskbar_progress.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QFileInfo>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>

#include <algorithm>
#include <optional>
#include <string>
#include <utility>

#include <sys/stat.h>

using quarvel::sync::ScopedLock;
namespace err = quarvel::err;
namespace logger = quarvel::logger;

namespace {

const char* const logTag = "mainwindow";
constexpr int digestBufferSize = 2048;
// How often the closing window renews its cancel while it waits for the worker.
constexpr std::uint32_t joinPollMs = 50;

QString userMessage(const QString& defaultText, const SError& error)
{
    return QString::fromStdString(thisapp::CErrMsg().message(defaultText.toStdString(), error));
}

} // namespace

void CMainWindow::onUiStartHashCalculation()
{
    if (hashThread.isRunning()) {
        // A run whose end is shown, its worker only returning, or a stopped
        // run whose end follows at once and would write over a refusal: the
        // start asked for waits for that end instead. Only a run going on as
        // the window shows it refuses a second.
        if (!calculationActive || stopRequested.get()) {
            startWhenRunEnds = true;
            return;
        }
        showRefusalWhileRunning([] { return tr("Hash calculation already running."); });
        return;
    }
    startWhenRunEnds = false;
    // The worker has ended, yet its started and finished notifications may
    // still wait in the queue; this start is about to replace the calculator
    // and the job they would read.
    endCurrentRun();
    clearResults();

    SHashAlgId id;
    QString path;
    std::string name;
    if (!checkStart(id, path, name))
        return;

    bool prepared = false;
    {
        ScopedLock guard(&hashCalculator);
        hashCalculator.value() = quarvel::crypto::getHashCalculator(id.libraryType, id.algorithmId);
        prepared = static_cast<bool>(hashCalculator.value());
    }
    if (!prepared) {
        showErrorMessage([] { return tr("Failed to prepare hash engine."); });
        return;
    }

    {
        thisapp::SHashData job;
        job.id = id;
        // The name's bytes, whatever their encoding; a relative one stays
        // relative, so it is opened from the current folder at any depth.
        job.path = name;
        ScopedLock guard(&hashData);
        hashData.value() = job;
    }
    stopRequested.set(false);

    calculationActive = true;
    const SErrorCode started = hashThread.start(static_cast<std::int64_t>(currentRun));
    if (!err::isOk(started)) {
        calculationActive = false;
        const SError asError{started.type, started.code, 0, 0};
        showErrorMessage([asError] { return userMessage(tr("Failed to start the hash calculation."), asError); });
        return;
    }
    remainingTime.reset(static_cast<std::uint64_t>(QFileInfo(thisapp::fileSystemPath(path)).size()));
}

void CMainWindow::endCurrentRun()
{
    ++currentRun;
    if (!calculationActive)
        return;
    calculationActive = false;
    setInputControlsEnabled(true);
    if (taskbarProgress) {
        taskbarProgress->hide();
        taskbarProgress->setValue(0);
    }
}

bool CMainWindow::checkStart(SHashAlgId& id, QString& path, std::string& name)
{
    id = selectAlgFrame->selectedAlgorithm();
    if (id.libraryType == 0) {
        showErrorMessage([] { return tr("Cryptographic engine is not defined."); });
        return false;
    }
    if (id.algorithmId == 0) {
        showErrorMessage([] { return tr("Hash algorithm is not defined."); });
        return false;
    }

    path = inputPath();
    if (path.isEmpty()) {
        const QString chosen = askForInputFile(tr("Select file to calculate hash"));
        if (!chosen.isEmpty()) {
            ui->lineEditInput->setText(chosen);
            path = inputPath();
        }
    }
    if (path.isEmpty()) {
        showErrorMessage([] { return tr("File to calculate hash is not defined."); });
        return false;
    }

    namespace platform = quarvel::platform;
    const std::optional<std::string> bytes = platform::fileSystemName(path);
    platform::FileStatus status;
    const std::uint32_t error = bytes ? platform::pathStatus(*bytes, &status) : platform::ErrorFileNotFound;
    if (error == platform::ErrorFileNotFound || error == platform::ErrorPathNotFound) {
        showErrorMessage([] { return tr("File to calculate hash is not found."); });
        return false;
    }
    // A name too long to open, or a folder on the way that may not be
    // searched: the file may well be there, and the reason is what helps.
    if (error != platform::ErrorSuccess) {
        const SError why{err::Win32, static_cast<std::int32_t>(error), 0, 0};
        showErrorMessage([why] { return userMessage(tr("Failed to calculate hash."), why); });
        return false;
    }
    // A folder, a pipe or a device has no content to hash; reading one would
    // fail or never end.
    if (!S_ISREG(status.mode)) {
        showErrorMessage([] { return tr("File to calculate hash is not a regular file."); });
        return false;
    }
    // A pasted name whose stray blanks were dropped: the field shows the file
    // that is hashed, and the caption and later edits compare with it.
    if (ui->lineEditInput->text() != path)
        ui->lineEditInput->setText(path);
    name = *bytes;
    return true;
}

SErrorCode CMainWindow::run(std::uint32_t taskId, std::int64_t parameter)
{
    if (taskId != 1)
        return err::ok();

    workerRun = static_cast<quint64>(parameter);
    msgDispatcher->emitHashCalculationStarted(workerRun);
    thisapp::SHashData job;
    {
        ScopedLock guard(&hashData);
        hashData.value().error = SError{};
        job = hashData.value();
    }
    const std::shared_ptr<quarvel::crypto::IHash> calculator = hashCalculator.get();

    std::optional<quarvel::platform::FileStatus> file;
    const SError result = quarvel::crypto::calculateHash(job, calculator, this, &file);
    {
        ScopedLock guard(&hashData);
        hashData.value().file = file;
        if (!err::isOk(result))
            hashData.value().error = result;
    }
    msgDispatcher->emitHashCalculationFinished(workerRun);
    return err::ok();
}

void CMainWindow::onHashStarted(void* /*user*/)
{
    // The calculator clears its cancel flag as its loop begins, so a Stop
    // between the launch and this moment would be lost: renew it. (A closing
    // window sets no stop flag: its wait renews the cancel instead.)
    if (stopRequested.get())
        cancelCalculator();
}

void CMainWindow::onHashProgress(std::int64_t processed, float percent, void* /*user*/)
{
    {
        ScopedLock guard(&hashData);
        hashData.value().percent = percent;
        hashData.value().processed = static_cast<std::uint64_t>(processed);
    }
    msgDispatcher->emitHashCalculationProgress(workerRun);
}

void CMainWindow::onHashFinished(bool canceled, const SError& error, void* /*user*/)
{
    ScopedLock guard(&hashData);
    hashData.value().canceled = canceled;
    hashData.value().error = error;
}

void CMainWindow::onUiHashCalculationStarted(quint64 run)
{
    if (run != currentRun)
        return;
    if (taskbarProgress) {
        taskbarProgress->show();
        taskbarProgress->setValue(0);
    }
    const thisapp::SHashData job = hashData.get();
    const QString text = QString::fromStdString(getAlgorithmName(job.id)) + QStringLiteral(". ") +
                         tr("0.000% processed.");
    showProgress(0.0f, text);
    progressBarFrame->setProgressBarVisible(true);
    progressBarFrame->show();
    updateResultCaption();
    setInputControlsEnabled(false);
}

void CMainWindow::onUiHashCalculationProgressChanged(quint64 run)
{
    if (run != currentRun)
        return;
    const thisapp::SHashData job = hashData.get();
    std::uint32_t hours = 0, minutes = 0, seconds = 0;
    remainingTime.update(job.processed, hours, minutes, seconds);
    showProgress(job.percent, progressText(job, hours, minutes, seconds));
    if (taskbarProgress)
        taskbarProgress->setValue(static_cast<int>(job.percent));
}

QString CMainWindow::progressText(const thisapp::SHashData& job, std::uint32_t hours, std::uint32_t minutes,
                                  std::uint32_t seconds) const
{
    const QString percent = QString::asprintf("%.3f", static_cast<double>(job.percent));
    const QString stop = QStringLiteral(". ");
    return QString::fromStdString(getAlgorithmName(job.id)) + stop + tr("%1% processed").arg(percent) + stop +
           remainingTimeText(hours, minutes, seconds) + stop;
}

QString CMainWindow::remainingTimeText(std::uint32_t hours, std::uint32_t minutes, std::uint32_t seconds)
{
    if (hours != 0)
        return tr("Remaining time: %1 hours %2 minutes %3 seconds").arg(hours).arg(minutes).arg(seconds);
    if (minutes != 0)
        return tr("Remaining time: %1 minutes %2 seconds").arg(minutes).arg(seconds);
    return tr("Remaining time: %1 seconds").arg(seconds);
}

void CMainWindow::onUiHashCalculationFinished(quint64 run)
{
    if (run != currentRun)
        return;
    calculationActive = false;
    const thisapp::SHashData job = hashData.get();
    const bool succeeded = !job.canceled && err::isOk(job.error);
    if (succeeded) {
        // The last report may have been below 100 %: the end shows it whole.
        thisapp::SHashData whole = job;
        whole.percent = 100.0f;
        showProgress(whole.percent, progressText(whole, 0, 0, 0));
        if (taskbarProgress)
            taskbarProgress->setValue(100);
    }
    if (taskbarProgress) {
        taskbarProgress->hide();
        taskbarProgress->setValue(0);
    }
    setInputControlsEnabled(true);

    // Only a run that the Stop did end leaves the start asked for to do.
    const bool startNext = std::exchange(startWhenRunEnds, false) && job.canceled;
    if (job.canceled) {
        logger::logInformation(logTag) << "Hash calculation was canceled";
        if (!startNext)
            showErrorMessage([] { return tr("Hash calculation was canceled"); });
    } else if (succeeded) {
        showDigest(job);
    } else {
        logger::logError(logTag) << "Failed to calculate hash. Error: " << err::errorText(job.error);
        clearResults();
        const SError error = job.error;
        showErrorMessage([error] { return userMessage(tr("Failed to calculate hash."), error); });
    }
    // A shown digest brings the details of the file that was read, as it was
    // when the reading ended (a file still being written was read to that
    // end); otherwise they are of what the path names now.
    updateFileDetails();
    updateResultCaption();
    if (!startNext) {
        showNoticesAfterRun();
        return;
    }
    onUiStartHashCalculation();
}

void CMainWindow::onWorkerEnded()
{
    if (std::exchange(startWhenRunEnds, false))
        onUiStartHashCalculation();
}

void CMainWindow::showDigest(const thisapp::SHashData& job)
{
    std::uint8_t digest[digestBufferSize] = {};
    std::int32_t size = 0;
    SError read;
    {
        ScopedLock guard(&hashCalculator);
        if (const auto& calculator = hashCalculator.value()) {
            size = calculator->getDigestSize();
            read = calculator->getHash(digest, digestBufferSize);
        }
    }
    if (!err::isOk(read)) {
        logger::logError(logTag) << "Failed to get calculated hash. Error: " << err::errorText(read);
        clearResults();
        showErrorMessage([read] { return userMessage(tr("Failed to calculate hash."), read); });
        return;
    }
    const auto count = static_cast<std::size_t>(std::clamp(size, 0, digestBufferSize));
    std::string base64;
    quarvel::util::toBase64(digest, count, base64);
    ui->plainTextEditHashHex->setPlainText(QString::fromStdString(quarvel::util::toHex(digest, count)));
    ui->plainTextEditHashBase64->setPlainText(QString::fromStdString(base64));
    shownResult = SShownResult{job.id, job.file};
    showDigestMessage(job);

    const int copy = CAppSettings().value(QString::fromLatin1(quarvel::settings::keyWhatCopyToClipboard), 1).toInt();
    if (copy == 2)
        copyHexToClipboard();
    else if (copy == 4)
        copyBase64ToClipboard();
}

void CMainWindow::showDigestMessage(const thisapp::SHashData& job)
{
    // The digest is of the file that was opened, as sha256sum gives it. When
    // the path names another file by now (one renamed over it) or none, the
    // digest must not pass for that of what the path names.
    bool elsewhere = false;
    if (job.file) {
        quarvel::platform::FileStatus now;
        elsewhere = quarvel::platform::pathStatus(job.path, &now) != quarvel::platform::ErrorSuccess
                 || !quarvel::platform::isSameFile(now, *job.file);
    }
    if (elsewhere)
        showErrorMessage([] {
            return tr("The file was replaced or removed while hashing; the hash is of the file as opened.");
        });
    else
        showSuccessMessage([] { return tr("Hash was calculated successfully"); });
}

void CMainWindow::onUiStopHashCalculation()
{
    startWhenRunEnds = false;
    stopRequested.set(true);
    remainingTime.clear();
    cancelCalculator();
}

void CMainWindow::cancelCalculator()
{
    ScopedLock guard(&hashCalculator);
    if (hashCalculator.value())
        hashCalculator.value()->cancel();
}

void CMainWindow::stopAndJoinWorker()
{
    // The cancel may reach the calculator before its loop clears the flag:
    // renewing it while waiting is what keeps the close short then.
    cancelCalculator();
    while (hashThread.waitFor(joinPollMs) == quarvel::thread::IThread::TimedOut)
        cancelCalculator();
}

void CMainWindow::clearResults()
{
    ui->plainTextEditHashHex->setPlainText(QString());
    ui->plainTextEditHashBase64->setPlainText(QString());
    if (shownResult) {
        shownResult.reset();
        updateFileDetails();
    }
}

void CMainWindow::setInputControlsEnabled(bool enabled)
{
    ui->actionFile_AddFile->setEnabled(enabled);
    ui->actionHash_Calculate->setEnabled(enabled);
    ui->actionHash_selectAlgorithm->setEnabled(enabled);
    ui->lineEditInput->setEnabled(enabled);
    ui->buttonDefineInputFile->setEnabled(enabled);
}

void CMainWindow::updateResultCaption()
{
    // A Stop freezes the caption only until its calculation has ended.
    if (stopRequested.get() && calculationActive)
        return;
    // Named while the fields show a digest of the file in the field: an
    // empty file's too, which never reported progress.
    if (shownResult && !isInputFileChanged())
        ui->labelResultCaption->setText(
            tr("Calculated hash for the file (%1)").arg(QString::fromStdString(getAlgorithmName(shownResult->id))));
    else
        ui->labelResultCaption->setText(tr("Calculated hash for the file"));
}

void CMainWindow::copyHexToClipboard()
{
    const QString text = ui->plainTextEditHashHex->toPlainText().trimmed();
    if (!text.isEmpty())
        QApplication::clipboard()->setText(text, QClipboard::Clipboard);
}

void CMainWindow::copyBase64ToClipboard()
{
    const QString text = ui->plainTextEditHashBase64->toPlainText().trimmed();
    if (!text.isEmpty())
        QApplication::clipboard()->setText(text, QClipboard::Clipboard);
}

void CMainWindow::onUiCopyHashAsHex()
{
    copyHexToClipboard();
}

void CMainWindow::onUiCopyHashAsBase64()
{
    copyBase64ToClipboard();
}

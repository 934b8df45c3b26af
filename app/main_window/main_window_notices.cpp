// What the settings store has to tell the user, on the message line: that the
// settings file could not be read and where it is kept, that a read or save
// waits for a lock another process holds, and after a write that the settings could not
// be saved (also for their lock), until a save succeeds.
#include "app/main_window/main_window.h"

#include "app/frames/progress_bar_frame.h"
#include "app/settings/settings_notices.h"
#include "foundation/errors/app_error_messages.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>

#include <algorithm>
#include <thread>
#include <utility>
#include <vector>

namespace {

using quarvel::settings::ENoticeKind;
using quarvel::settings::SSettingsNotice;

} // namespace

// What happened and why first, where the line shows it; the file's path,
// often longer than the line, last.
QString CMainWindow::settingsNoticeText(const SSettingsNotice& notice)
{
    const bool notRead = notice.kind == ENoticeKind::NotRead;
    QString text = notRead ? tr("The settings could not be read, so the defaults are used.")
                           : tr("The settings could not be saved.");
    const std::string reason = thisapp::CErrMsg().message(std::string(), notice.reason);
    if (!reason.empty())
        text += QLatin1Char(' ') + QString::fromStdString(reason).trimmed();
    text += QLatin1Char(' ');
    switch (notice.kind) {
    case ENoticeKind::NotRead:
        return text + tr("The file is kept as %1.").arg(notice.path);
    case ENoticeKind::NotSaved:
        return text + tr("Settings file: %1").arg(notice.path);
    case ENoticeKind::LockNotTaken:
        return text + tr("Lock file: %1").arg(notice.path);
    }
    return text;
}

// Each notice is posted once, when its problem is met: a file set aside at the
// start or while the program runs (replaced by one it cannot read), a file
// that cannot be opened when it first cannot, a save that fails. The last one
// waiting is shown; the log has them all.
void CMainWindow::showSettingsNotices(bool atStart)
{
    // A calculation the command line started has the message line then: the
    // notices wait for its end (showNoticesAfterRun).
    if (atStart && calculationActive) {
        noticesWaitForRun = true;
        return;
    }
    const std::vector<SSettingsNotice> notices = quarvel::settings::takeNotices();
    const std::uint64_t saves = quarvel::settings::settingsSavedCount();
    if (notices.empty()) {
        // A save that succeeded since takes away the failure of a save that
        // the line shows, and nothing else.
        if (messageLine.saveFailure && saves != savesBeforeShownFailure)
            clearMessage(false);
        return;
    }
    const SSettingsNotice& notice = notices.back();
    showMessage({[notice] { return settingsNoticeText(notice); }, true, notice.kind != ENoticeKind::NotRead}, false);
    savesBeforeShownFailure = saves;
}

void CMainWindow::showNoticesAfterRun()
{
    // In place of the success text only: the digest and its caption say that
    // much. A warning or failure of the run keeps the line, and the notices
    // wait for the next time notices are shown.
    if (std::exchange(noticesWaitForRun, false) && !messageLine.error)
        showSettingsNotices(false);
}

void CMainWindow::pauseWhileHeld(const quarvel::settings::SHeldLock& held, std::chrono::milliseconds pause)
{
    if (QThread::currentThread() != thread()) {
        std::this_thread::sleep_for(pause);
        return;
    }
    // Said again at each pause: the holder may be another by now. It stands
    // in for the line until the wait ends; what the line is given meanwhile
    // is kept for then, and a running calculation's bar goes on.
    const QString waiting = held.byThisProgram
        ? (held.reading ? tr("Waiting to read the settings: another Brevinor process is saving them.")
                        : tr("Waiting to save the settings: another Brevinor process is saving them."))
        : held.holder > 0 ? tr("Waiting to save the settings: process %1 holds their lock.").arg(held.holder)
                          : tr("Waiting to save the settings: another process holds their lock.");
    lockWaitText = waiting + QLatin1Char(' ') + tr("Lock file: %1").arg(held.lock);
    if (calculationActive && !messageLine.text) {
        progressBarFrame->setProgress(-1.0f, lockWaitText);
    } else {
        progressBarFrame->setProgressBarVisible(false);
        progressBarFrame->showText(lockWaitText);
    }
    progressBarFrame->show();
    // The window is drawn (and what it is sent, its repaints, is handled)
    // while the save waits; what the user does waits for the save's end.
    constexpr std::chrono::milliseconds slice(15);
    QElapsedTimer clock;
    clock.start();
    for (std::chrono::milliseconds left = pause; left.count() > 0;
         left = pause - std::chrono::milliseconds(clock.elapsed())) {
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        std::this_thread::sleep_for(std::min(left, slice));
    }
}

void CMainWindow::waitEnded()
{
    if (QThread::currentThread() != thread() || lockWaitText.isEmpty())
        return;
    lockWaitText.clear();
    if (messageLine.text)
        writeMessage();
    else if (calculationActive)
        progressBarFrame->setProgress(-1.0f, progressLine);
    else
        clearMessage(true);
}

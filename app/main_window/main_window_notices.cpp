// What the settings store has to tell the user, on the message line: that the
// settings file could not be read and where it is kept, and after a write
// that the settings could not be saved (also for their lock).
#include "app/main_window/main_window.h"

#include "app/settings/settings_notices.h"
#include "foundation/errors/app_error_messages.h"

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
    if (notices.empty())
        return;
    showErrorMessage([notice = notices.back()] { return settingsNoticeText(notice); });
}

void CMainWindow::showNoticesAfterRun()
{
    // In place of the success text only: the digest and its caption say that
    // much. A warning or failure of the run keeps the line, and the notices
    // wait for the next time notices are shown.
    if (std::exchange(noticesWaitForRun, false) && !messageLine.error)
        showSettingsNotices(false);
}

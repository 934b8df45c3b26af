// What the settings store has to tell the user, on the message line: once at
// the start that the settings file could not be read and where it is kept,
// and after a write that the settings could not be saved.
#include "app/main_window/main_window.h"

#include "app/settings/settings_notices.h"
#include "foundation/errors/app_error_messages.h"

#include <optional>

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
    text += notRead ? tr("The file is kept as %1.").arg(notice.path) : tr("Settings file: %1").arg(notice.path);
    return text;
}

void CMainWindow::showSettingsNotices(bool atStart)
{
    std::optional<SSettingsNotice> shown;
    for (const SSettingsNotice& notice : quarvel::settings::takeNotices()) {
        // That the file could not be read is said once, at the start; the
        // log has it too.
        if (atStart || notice.kind == ENoticeKind::NotSaved)
            shown = notice;
    }
    // A calculation the command line started has the message line then.
    if (!shown || (atStart && calculationActive))
        return;
    showErrorMessage([notice = *shown] { return settingsNoticeText(notice); });
}

#pragma once
// What the user and the log are told about the settings file: that it could
// not be read (and where it is kept) or that the settings could not be saved.
// The store posts notices wherever it meets them, before any window exists
// too; the main window takes them and shows them on its message line.

#include "foundation/errors/error_records.h"

#include <QString>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace quarvel::settings {

// LockNotTaken: the settings could not be saved, as their lock could not be
// taken.
enum class ENoticeKind { NotRead, NotSaved, LockNotTaken };

struct SSettingsNotice {
    ENoticeKind kind = ENoticeKind::NotRead;
    // NotRead: where the file is kept now; NotSaved: the settings file;
    // LockNotTaken: the lock file.
    QString path;
    SErrorCode reason; // {0, 0} when no system error says why
};

inline bool operator==(const SSettingsNotice& a, const SSettingsNotice& b)
{
    return a.kind == b.kind && a.path == b.path && a.reason == b.reason;
}

// A notice the same as one still waiting is not queued twice.
void postNotice(const SSettingsNotice& notice);

// The notices in the order they were posted; the queue is empty afterwards.
std::vector<SSettingsNotice> takeNotices();

// A save succeeded: every save of the settings before it is written too, so
// the failures of saves still waiting to be shown are past, and it counts.
void noteSettingsSaved();
// How many saves have succeeded in this process.
std::uint64_t settingsSavedCount();

// A problem that lasts (a settings file that cannot be opened) is met by
// every reader: it is logged and posted when it differs from the last one
// announced, and forgotten when a reader meets none.
void announceReadProblem(const std::optional<SSettingsNotice>& notice, const std::string& logText);

// The system's text of a Win32-style error number and the number, for the log:
// "Access is denied. (error: 1/5)"; the user's message says it alike. Empty
// for 0.
std::string systemErrorText(std::uint32_t code);

// Problems of the settings file go to the log at once when logging is on;
// until then they are kept (at most 64), and this logs them once it is on.
// Problems of bytes in memory (`keep` false) are logged or dropped.
void reportSettingsFileProblem(const std::string& text, bool keep = true);
void logPendingSettingsProblems();
// Test seam: the problems kept are dropped, so that what one test met while
// logging was off is never logged in another's.
void dropPendingSettingsProblems();

// A key from the file is named in the log only when it is a plain name, so
// that the file cannot write into the log.
bool isPlainName(const QString& key);

} // namespace quarvel::settings

#pragma once
// What the user is told about the settings file: that it could not be read
// (and where it is kept) or that the settings could not be saved. The store
// posts them wherever it meets them, before any window exists too; the main
// window takes them and shows them on its message line.

#include "foundation/errors/error_records.h"

#include <QString>

#include <optional>
#include <string>
#include <vector>

namespace quarvel::settings {

enum class ENoticeKind { NotRead, NotSaved };

struct SSettingsNotice {
    ENoticeKind kind = ENoticeKind::NotRead;
    // NotRead: where the file is kept now; NotSaved: the settings file.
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

// A problem that lasts (a settings file that cannot be opened) is met by
// every reader: it is logged and posted when it differs from the last one
// announced, and forgotten when a reader meets none.
void announceReadProblem(const std::optional<SSettingsNotice>& notice, const std::string& logText);

} // namespace quarvel::settings

#include "app/settings/settings_notices.h"

#include "foundation/errors/app_error_messages.h"
#include "foundation/log/logger.h"
#include "foundation/sync/sync.h"

#include <algorithm>

namespace quarvel::settings {

namespace {

using sync::ScopedLock;
using sync::internal::SafeData;

const char* const logTag = "settings";

struct SNotices {
    std::vector<SSettingsNotice> queue;
    std::optional<SSettingsNotice> lastProblem;
    std::uint64_t saved = 0;
};

SafeData<SNotices>& notices()
{
    static SafeData<SNotices> instance;
    return instance;
}

// Problems met while logging is still off (the stored log level is itself a
// setting, and QSettings reads an unchanged file only once), kept for the
// first store opened once it is on.
SafeData<std::vector<std::string>>& pendingProblems()
{
    static SafeData<std::vector<std::string>> pending;
    return pending;
}

constexpr std::size_t maxPendingProblems = 64;

} // namespace

void postNotice(const SSettingsNotice& notice)
{
    SafeData<SNotices>& all = notices();
    ScopedLock guard(&all);
    std::vector<SSettingsNotice>& queue = all.value().queue;
    if (std::find(queue.begin(), queue.end(), notice) == queue.end())
        queue.push_back(notice);
}

std::vector<SSettingsNotice> takeNotices()
{
    SafeData<SNotices>& all = notices();
    ScopedLock guard(&all);
    std::vector<SSettingsNotice> taken;
    taken.swap(all.value().queue);
    return taken;
}

void noteSettingsSaved()
{
    SafeData<SNotices>& all = notices();
    ScopedLock guard(&all);
    std::vector<SSettingsNotice>& queue = all.value().queue;
    queue.erase(std::remove_if(queue.begin(), queue.end(),
                               [](const SSettingsNotice& notice) { return notice.kind != ENoticeKind::NotRead; }),
                queue.end());
    ++all.value().saved;
}

std::uint64_t settingsSavedCount()
{
    SafeData<SNotices>& all = notices();
    ScopedLock guard(&all);
    return all.value().saved;
}

void announceReadProblem(const std::optional<SSettingsNotice>& notice, const std::string& logText)
{
    {
        SafeData<SNotices>& all = notices();
        ScopedLock guard(&all);
        if (all.value().lastProblem == notice)
            return;
        all.value().lastProblem = notice;
    }
    if (!notice)
        return;
    reportSettingsFileProblem(logText);
    postNotice(*notice);
}

std::string systemErrorText(std::uint32_t code)
{
    return thisapp::CErrMsg().message(std::string(), SErrorCode{err::Win32, static_cast<std::int32_t>(code)});
}

void reportSettingsFileProblem(const std::string& text, bool keep)
{
    if (logger::isEnabled(logger::Error)) {
        logger::logError(logTag) << text;
        return;
    }
    if (!keep)
        return;
    SafeData<std::vector<std::string>>& pending = pendingProblems();
    ScopedLock guard(&pending);
    if (pending.value().size() < maxPendingProblems)
        pending.value().push_back(text);
}

void logPendingSettingsProblems()
{
    if (!logger::isEnabled(logger::Error))
        return;
    std::vector<std::string> texts;
    {
        SafeData<std::vector<std::string>>& pending = pendingProblems();
        ScopedLock guard(&pending);
        texts.swap(pending.value());
    }
    for (const std::string& text : texts)
        logger::logError(logTag) << text;
}

void dropPendingSettingsProblems()
{
    SafeData<std::vector<std::string>>& pending = pendingProblems();
    ScopedLock guard(&pending);
    pending.value().clear();
}

bool isPlainName(const QString& key)
{
    if (key.isEmpty() || key.size() > 64)
        return false;
    for (const QChar c : key) {
        if (c.unicode() > 0x7F || !(c.isLetterOrNumber() || c == QLatin1Char('/') || c == QLatin1Char('_')))
            return false;
    }
    return true;
}

} // namespace quarvel::settings

#include "app/settings/settings_notices.h"

#include "app/settings/settings_file.h"

#include <algorithm>
#include <mutex>

namespace quarvel::settings {

namespace {

struct SNotices {
    std::mutex mutex;
    std::vector<SSettingsNotice> queue;
    std::optional<SSettingsNotice> lastProblem;
};

SNotices& notices()
{
    static SNotices instance;
    return instance;
}

} // namespace

void postNotice(const SSettingsNotice& notice)
{
    SNotices& all = notices();
    std::lock_guard<std::mutex> guard(all.mutex);
    if (std::find(all.queue.begin(), all.queue.end(), notice) == all.queue.end())
        all.queue.push_back(notice);
}

std::vector<SSettingsNotice> takeNotices()
{
    SNotices& all = notices();
    std::lock_guard<std::mutex> guard(all.mutex);
    std::vector<SSettingsNotice> taken;
    taken.swap(all.queue);
    return taken;
}

void announceReadProblem(const std::optional<SSettingsNotice>& notice, const std::string& logText)
{
    {
        SNotices& all = notices();
        std::lock_guard<std::mutex> guard(all.mutex);
        if (all.lastProblem == notice)
            return;
        all.lastProblem = notice;
    }
    if (!notice)
        return;
    reportSettingsFileProblem(logText);
    postNotice(*notice);
}

} // namespace quarvel::settings
